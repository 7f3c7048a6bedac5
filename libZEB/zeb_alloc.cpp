// Block allocator with 65 size-class pools, and the growable array.
#include "zeb_util.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// Every block starts with a header that keeps the user pointer aligned for any
// type; its first word records the block's rounded size.
constexpr size_t HEADER = alignof(std::max_align_t);
static_assert(HEADER >= 2 * sizeof(uint32_t) && HEADER % 8 == 0);

struct FreeBlock {
    FreeBlock *next;
};

FreeBlock *free_lists[ZEB_ALLOC_CLASSES];
unsigned free_counts[ZEB_ALLOC_CLASSES];

size_t rounded_size(size_t bytes)
{
    if (bytes == 0) bytes = 1;
    return (bytes + 7) & ~size_t(7);
}

uint32_t &header_of(void *block)
{
    return *reinterpret_cast<uint32_t *>(static_cast<char *>(block) - HEADER);
}

// The header's second word: 1 for a block cut from a slab (it never goes back
// to the C runtime), 0 for one from malloc.
uint32_t &origin_of(void *block)
{
    return *(reinterpret_cast<uint32_t *>(static_cast<char *>(block) - HEADER) + 1);
}

#ifndef ZEB_PLAIN_MALLOC
// Pooled blocks are cut one after another out of large chunks instead of
// coming from malloc one by one: no per-block malloc, and chunks that the
// kernel may back with huge pages, so parsing a large movie file or priming
// the pools at start-up takes a few page faults instead of thousands.
constexpr size_t CHUNK = size_t(2) << 20;
char *chunk_next = nullptr;
char *chunk_end = nullptr;

void *slab_block(size_t r)
{
    size_t step = (HEADER + r + HEADER - 1) & ~(HEADER - 1);
    if (size_t(chunk_end - chunk_next) < step) {
        void *chunk = std::aligned_alloc(CHUNK, CHUNK);
        if (!chunk) zeb_fatal("Out of memory (%zu bytes).", CHUNK);
        madvise(chunk, CHUNK, MADV_HUGEPAGE);
        chunk_next = static_cast<char *>(chunk);
        chunk_end = chunk_next + CHUNK;
    }
    void *block = chunk_next + HEADER;
    chunk_next += step;
    header_of(block) = uint32_t(r);
    origin_of(block) = 1;
    return block;
}
#endif

} // namespace

#ifdef ZEB_PLAIN_MALLOC
bool zeb_alloc_pooling = false;
#else
bool zeb_alloc_pooling = true;
#endif

int zeb_size_class(size_t bytes)
{
    size_t r = rounded_size(bytes);
    return r <= ZEB_ALLOC_MAX_POOLED ? int(r / 8 - 1) : -1;
}

size_t zeb_block_size(const void *block)
{
    return *reinterpret_cast<const uint32_t *>(static_cast<const char *>(block) - HEADER);
}

unsigned zeb_pool_count(unsigned size_class)
{
    return size_class < ZEB_ALLOC_CLASSES ? free_counts[size_class] : 0;
}

void *zeb_alloc(size_t count, size_t size)
{
    size_t bytes;
    // The header records the size in 32 bits.
    if (__builtin_mul_overflow(count, size, &bytes) || bytes > UINT32_MAX - 7)
        zeb_fatal("Out of memory (%zu x %zu bytes).", count, size);
    size_t r = rounded_size(bytes);
    if (r <= ZEB_ALLOC_MAX_POOLED) {
        unsigned k = unsigned(r / 8 - 1);
        if (FreeBlock *b = free_lists[k]) {
            free_lists[k] = b->next;
            free_counts[k]--;
            return b;
        }
#ifndef ZEB_PLAIN_MALLOC
        if (zeb_alloc_pooling) return slab_block(r);
#endif
    }
    char *raw = static_cast<char *>(std::malloc(HEADER + r));
    if (!raw) zeb_fatal("Out of memory (%zu bytes).", r);
    void *block = raw + HEADER;
    header_of(block) = uint32_t(r);
    origin_of(block) = 0;
    return block;
}

void *zeb_alloc_zeroed(size_t count, size_t size)
{
    void *block = zeb_alloc(count, size);
    std::memset(block, 0, zeb_block_size(block));
    return block;
}

void *zeb_grow(void *old, size_t count, size_t size)
{
    void *block = zeb_alloc(count, size);
    if (old) {
        size_t n = zeb_block_size(old);
        size_t room = zeb_block_size(block);
        std::memcpy(block, old, n < room ? n : room);
        zeb_free(old);
    }
    return block;
}

void zeb_free(void *block)
{
    if (!block) return;
    size_t r = zeb_block_size(block);
    if ((zeb_alloc_pooling || origin_of(block)) && r <= ZEB_ALLOC_MAX_POOLED) {
        unsigned k = unsigned(r / 8 - 1);
        FreeBlock *b = static_cast<FreeBlock *>(block);
        b->next = free_lists[k];
        free_lists[k] = b;
        free_counts[k]++;
        return;
    }
    std::free(static_cast<char *>(block) - HEADER);
}

void zeb_prime_pool(unsigned count, size_t size)
{
    if (count == 0) return;
    // Link the blocks through their first word, then free them all.
    FreeBlock *chain = nullptr;
    for (unsigned i = 0; i < count; i++) {
        FreeBlock *b = static_cast<FreeBlock *>(zeb_alloc(1, size < sizeof(FreeBlock) ? sizeof(FreeBlock) : size));
        b->next = chain;
        chain = b;
    }
    while (chain) {
        FreeBlock *next = chain->next;
        zeb_free(chain);
        chain = next;
    }
}

// ---------------------------------------------------------------------------
// Growable array

void array_init(zeb_array *a)
{
    a->count = 0;
    a->capacity = 0;
    a->step = 16;
    a->items = nullptr;
}

zeb_array *array_new(void)
{
    zeb_array *a = static_cast<zeb_array *>(zeb_alloc(1, sizeof(zeb_array)));
    array_init(a);
    return a;
}

// Short lists grow by whole steps to the next multiple of the step above n
// (one step more when n already is one). Once the storage holds
// ZEB_ARRAY_LINEAR_STEPS steps, it at least doubles instead, rounded up to a
// multiple of the step, so that appending to a long list costs amortised
// constant time; the capacity stays a multiple of the step either way.
void array_reserve(zeb_array *a, uint32_t n, size_t size)
{
    if (a->capacity >= n) return;
    if (a->step == 0) a->step = 16; // a zero-filled record: use the default step
    const uint64_t step = a->step;
    uint64_t cap = n + step - (n % step);
    if (a->capacity >= ZEB_ARRAY_LINEAR_STEPS * step) {
        uint64_t doubled = (uint64_t(a->capacity) * 2 + step - 1) / step * step;
        if (doubled > cap && doubled <= UINT32_MAX) cap = doubled;
    }
    if (cap > UINT32_MAX) zeb_fatal("Array too long (%u elements).", n);
    a->items = zeb_grow(a->items, size_t(cap), size);
    a->capacity = uint32_t(cap);
}

uint32_t array_push(zeb_array *a, void *item)
{
    array_reserve(a, a->count + 1, ZEB_PTR);
    static_cast<void **>(a->items)[a->count] = item;
    return ++a->count;
}

uint32_t array_push_copy(zeb_array *a, const void *record, size_t size)
{
    array_reserve(a, a->count + 1, size);
    std::memcpy(static_cast<char *>(a->items) + size_t(a->count) * size, record, size);
    return ++a->count;
}

void *array_pop(zeb_array *a)
{
    a->count--;
    return static_cast<void **>(a->items)[a->count];
}

void array_pop_copy(zeb_array *a, void *dest, size_t size)
{
    a->count--;
    if (dest) std::memcpy(dest, static_cast<char *>(a->items) + size_t(a->count) * size, size);
}

void *array_last(const zeb_array *a)
{
    return static_cast<void **>(a->items)[a->count - 1];
}

void array_clear(zeb_array *a)
{
    a->count = 0;
}

void array_free_storage(zeb_array *a)
{
    zeb_free(a->items);
    a->items = nullptr;
    a->count = 0;
    a->capacity = 0;
}

void array_free(zeb_array *a)
{
    if (!a) return;
    zeb_free(a->items);
    zeb_free(a);
}

void array_free_items(zeb_array *a)
{
    for (uint32_t i = 0; i < a->count; i++) zeb_free(array_get(a, i));
    array_free_storage(a);
}

void array_append_all(const zeb_array *source, zeb_array *dest)
{
    uint32_t n = source->count; // source may be dest
    array_reserve(dest, dest->count + n, ZEB_PTR);
    for (uint32_t i = 0; i < n; i++) array_push(dest, array_get(source, i));
}

void array_move_all(zeb_array *source, zeb_array *dest)
{
    array_append_all(source, dest);
    array_free_storage(source);
}

void array_put_in_hole(zeb_array *a, void *item)
{
    for (uint32_t i = 0; i < a->count; i++) {
        if (!array_get(a, i)) {
            array_set(a, i, item);
            return;
        }
    }
    array_push(a, item);
}

uint32_t array_compact(zeb_array *a)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < a->count; i++) {
        if (void *p = array_get(a, i)) array_set(a, kept++, p);
    }
    a->count = kept;
    return kept;
}

void array_for_each(const zeb_array *a, void (*fn)(void *))
{
    for (uint32_t i = 0; i < a->count; i++) fn(array_get(a, i));
}

void array_shuffle(zeb_array *a)
{
    if (a->count < 2) return;
    for (uint32_t i = 0; i < a->count; i++) {
        uint32_t j = uint32_t(rand_int(int(a->count)));
        void *t = array_get(a, i);
        array_set(a, i, array_get(a, j));
        array_set(a, j, t);
    }
}

char *text_c_str(zeb_array *a)
{
    array_reserve(a, a->count + 1, 1);
    static_cast<char *>(a->items)[a->count] = '\0';
    return static_cast<char *>(a->items);
}

void text_append_bytes(zeb_array *a, const void *bytes, size_t n)
{
    if (n == 0) return;
    array_reserve(a, a->count + uint32_t(n), 1);
    std::memcpy(static_cast<char *>(a->items) + a->count, bytes, n);
    a->count += uint32_t(n);
}

void text_append(zeb_array *a, const char *s)
{
    if (s && *s) text_append_bytes(a, s, std::strlen(s));
}
