// zeb_util: the engine's small shared utilities.
//
// The block allocator with size-class pools, the growable array used for every
// list, allocator-owned strings, point, timer, time and random helpers, and the
// two reporting routines. Whatever a function here returns newly made belongs
// to the caller and goes back with zeb_free.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Allocator
//
// Blocks carry a header holding their rounded size (request rounded up to a
// multiple of 8, 0 counting as 1). Rounded sizes 8..520 belong to the 65 size
// classes (class k holds 8k + 8 bytes); freed class blocks go on their class's
// free list and are reused, larger blocks go back to the C runtime. Every
// returned pointer is aligned to alignof(std::max_align_t).
//
// Built with ZEB_PLAIN_MALLOC (the sanitizer build), pooling starts switched
// off: freed blocks go straight back to the C runtime so that the sanitizers
// see each one. Tests of the pools switch it on for their own duration.

constexpr unsigned ZEB_ALLOC_CLASSES = 65;
constexpr size_t ZEB_ALLOC_MAX_POOLED = 520;

void *zeb_alloc(size_t count, size_t size);
void *zeb_alloc_zeroed(size_t count, size_t size);
void *zeb_grow(void *old, size_t count, size_t size);
void zeb_free(void *block);
void zeb_prime_pool(unsigned count, size_t size);
extern bool zeb_alloc_pooling;

// Rounded size recorded for a block (for tests and diagnostics).
size_t zeb_block_size(const void *block);
// Class index for a request of `bytes` bytes, or -1 when it is not pooled.
int zeb_size_class(size_t bytes);
// Number of blocks waiting on a class's free list.
unsigned zeb_pool_count(unsigned size_class);

template <typename T>
inline T *zeb_new_zeroed(size_t count = 1)
{
    return static_cast<T *>(zeb_alloc_zeroed(count, sizeof(T)));
}

// ---------------------------------------------------------------------------
// Growable array. The element size is not stored; every operation that needs
// it is told. Pointer arrays hold void * elements (8 bytes here). The capacity
// is always a multiple of step: a short list grows one step at a time, a list
// whose storage holds ZEB_ARRAY_LINEAR_STEPS steps doubles (array_reserve).

struct zeb_array {
    uint32_t count;
    uint32_t capacity;
    uint32_t step;
    void *items;
};

constexpr size_t ZEB_PTR = sizeof(void *);
constexpr uint32_t ZEB_ARRAY_LINEAR_STEPS = 8;

void array_init(zeb_array *a);
zeb_array *array_new(void);
void array_reserve(zeb_array *a, uint32_t n, size_t size);
uint32_t array_push(zeb_array *a, void *item);
uint32_t array_push_copy(zeb_array *a, const void *record, size_t size);
void *array_pop(zeb_array *a);
void array_pop_copy(zeb_array *a, void *dest, size_t size);
void *array_last(const zeb_array *a);
void array_clear(zeb_array *a);
void array_free_storage(zeb_array *a);
void array_free(zeb_array *a);
void array_free_items(zeb_array *a);
void array_append_all(const zeb_array *source, zeb_array *dest);
void array_move_all(zeb_array *source, zeb_array *dest);
void array_put_in_hole(zeb_array *a, void *item);
uint32_t array_compact(zeb_array *a);
void array_for_each(const zeb_array *a, void (*fn)(void *));
void array_shuffle(zeb_array *a);

// Element access for pointer arrays and record arrays.
inline void *array_get(const zeb_array *a, uint32_t i)
{
    return static_cast<void **>(a->items)[i];
}
inline void array_set(zeb_array *a, uint32_t i, void *item)
{
    static_cast<void **>(a->items)[i] = item;
}
template <typename T>
inline T *array_item(const zeb_array *a, uint32_t i)
{
    return static_cast<T *>(a->items) + i;
}

// Text buffers: arrays of 1-byte elements.
char *text_c_str(zeb_array *a);
void text_append(zeb_array *a, const char *s);
void text_append_bytes(zeb_array *a, const void *bytes, size_t n);

// ---------------------------------------------------------------------------
// Strings. Null strings are accepted where noted; results are new allocator
// strings unless the operation says "in place".

char *str_dup(const char *s);
char *str_dup_n(const char *s, size_t n);
int str_compare(const char *a, const char *b);
size_t str_length(const char *s);
char *str_concat_v(const char *first, ...);  // arguments end at the first null
#define str_concat(...) str_concat_v(__VA_ARGS__, (const char *)nullptr)
unsigned str_digits(uint32_t n);
int str_ends_with(const char *s, const char *suffix);
void str_remove_chars(char *s, const char *set);
void str_trim_left(char *s);
void str_trim_right(char *s);
void str_trim(char *s);
void str_reverse(char *s);
void str_capitalise_words(char *s);
void str_truncate(char *s, size_t n);
void str_clear_high_bits(char *s, size_t n);
char *str_copy_clear_high_bits(const char *s, size_t n);
char *str_replace_all(const char *s, const char *pattern, const char *replacement);
char *str_replace_number(const char *s, const char *pattern, uint32_t n);
char *str_thousands(int32_t n);
char *str_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// Points

void vec_normalise(float *x, float *y);
int points_equal(float x1, float y1, float x2, float y2);
// Float comparison with the engine-wide tolerance of 0.001.
inline bool float_same(float a, float b)
{
    float d = a - b;
    return d <= 0.001f && d >= -0.001f;
}

// ---------------------------------------------------------------------------
// Timers and time

struct zeb_timer {
    uint32_t origin;
    uint32_t interval;
    int repeating;
    int expired;
    void (*callback)(zeb_timer *);
};

void timer_tick(zeb_timer *t, uint32_t now);

inline uint32_t time_hours(uint32_t ms) { return ms / 3600000u; }
inline uint32_t time_minutes(uint32_t ms) { return (ms % 3600000u) / 60000u; }
inline uint32_t time_seconds(uint32_t ms) { return (ms % 60000u) / 1000u; }

// ---------------------------------------------------------------------------
// Random numbers over a 15-bit generator (0..32767), like the C runtime's
// rand on the platform the game was designed for. zeb_rand_seed seeds it;
// start-up seeds it once with the calendar time.

void zeb_rand_seed(uint32_t seed);
int zeb_rand(void);
float rand_float(float x);
int rand_int(int n);
float rand_signed(void);
float rand_range(float a, float b);

// ---------------------------------------------------------------------------
// Reporting

[[noreturn]] void zeb_fatal_at(const char *function, const char *file, int line,
                               const char *fmt, ...) __attribute__((format(printf, 4, 5)));
// Warnings mark conditions the engine tolerates (an unknown argument, an image
// missing from the archive...). They are silent unless the environment
// variable ZEB_TRACE is 1; then each is written to standard error as
// "Warning: message (in function F in file:line).".
void zeb_warn_at(const char *function, const char *file, int line, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

#define zeb_fatal(...) zeb_fatal_at(__func__, __FILE__, __LINE__, __VA_ARGS__)
#define zeb_warn(...) zeb_warn_at(__func__, __FILE__, __LINE__, __VA_ARGS__)

// Shows a report in the error box: always on standard error, and in a desktop
// dialog when a desktop session is present. with_system_error adds the last
// system error (errno and its text).
void zeb_error_box(const char *text, int with_system_error);

// Builds the report text of zeb_fatal into buf (at most size bytes, cut to fit).
void zeb_fatal_text(char *buf, size_t size, const char *function, const char *file,
                    int line, const char *fmt, va_list args);

// Shutdown (defined by the runtime): closes audio, the archive and SDL, then
// ends the process (status 0 for a normal ending, abort for an abnormal one).
[[noreturn]] void zeb_shutdown(int abnormal);

// The one place the process ends. Tests replace it to observe shutdowns; a
// replacement must not return (it may throw or longjmp out).
extern void (*zeb_process_end)(int abnormal);
