// zeb_keyed: fixed-size chained hash table keyed by byte strings.
#include "zeb_keyed.h"

#include <cstring>

// Entries of one bucket form a singly linked chain through next, with the newest at the head.
struct KeyedEntry {
    uint32_t key_length;
    void *key;  // owned copy, exactly key_length bytes
    void *value;
    KeyedEntry *next;
};

namespace {

constexpr uint32_t hash_weights[16] = {61, 59, 53, 47, 43, 41, 37, 31,
                                       29, 23, 17, 13, 11, 7,  3,  1};

uint32_t bucket_count_of(const KeyedTable *t)
{
    // A table whose bucket_count is still zero in static data uses the default count. Every
    // indexing operation and every walk goes through this so they agree on the count.
    return t->bucket_count ? t->bucket_count : KEYED_DEFAULT_BUCKETS;
}

bool key_equals(const KeyedEntry *e, const void *key, uint32_t length)
{
    // Zero-length keys match each other whatever their pointers. Because effective_length turns a
    // null key into length 0, a null key and an empty key are the same entry.
    if (e->key_length != length)
        return false;
    if (length == 0)
        return true;
    return key && memcmp(e->key, key, length) == 0;
}

// A missing key is the empty key.
uint32_t effective_length(const void *key, uint32_t length)
{
    return key ? length : 0;
}

KeyedEntry *find_entry(const KeyedTable *t, const void *key, uint32_t length)
{
    // A table that has never had an insertion has no buckets, and so no entries.
    if (!t->buckets)
        return nullptr;
    length = effective_length(key, length);
    for (KeyedEntry *e = t->buckets[keyed_bucket(t, key, length)]; e; e = e->next)
        if (key_equals(e, key, length))
            return e;
    return nullptr;
}

void clear_table(KeyedTable *t, bool free_values)
{
    if (!t->buckets)
        return;
    // Buckets are walked directly, so hidden entries are freed too, and so are their values in the
    // owned case. bucket_count is kept, so the next insertion builds a bucket array of the same
    // size.
    uint32_t n = bucket_count_of(t);
    for (uint32_t b = 0; b < n; b++) {
        KeyedEntry *e = t->buckets[b];
        while (e) {
            KeyedEntry *next = e->next;
            if (free_values && e->value)
                zeb_free(e->value);
            zeb_free(e->key);
            zeb_free(e);
            e = next;
        }
    }
    zeb_free(t->buckets);
    t->buckets = nullptr;
}

}  // namespace

uint32_t keyed_hash(const void *key, uint32_t length)
{
    if (!key)
        return 0;
    const auto *bytes = static_cast<const unsigned char *>(key);
    // Bytes past KEYED_HASH_BYTES do not affect the hash. Keys that differ only there land in the
    // same bucket but are still told apart by key_equals.
    uint32_t n = length < KEYED_HASH_BYTES ? length : KEYED_HASH_BYTES;
    uint32_t h = 0;
    for (uint32_t i = 0; i < n; i++) {
        // Bytes count as signed 8-bit values; the arithmetic wraps at 32 bits.
        uint32_t s = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
        // For key "A" (65) of length 1: h = (0 + 65 × 61) × 5 = 19825. A byte of 0x80 counts as
        // −128, that is 0xFFFFFF80.
        h = (h + s * hash_weights[i % 16]) * 5u;
    }
    return h;
}

uint32_t keyed_bucket(const KeyedTable *t, const void *key, uint32_t length)
{
    return keyed_hash(key, effective_length(key, length)) % bucket_count_of(t);
}

void keyed_init(KeyedTable *t, uint32_t bucket_count)
{
    // A count of zero means the default of 43, so bucket_count is never left at 0 here.
    t->bucket_count = bucket_count ? bucket_count : KEYED_DEFAULT_BUCKETS;
    t->buckets = nullptr;
}

void **keyed_find(const KeyedTable *t, const void *key, uint32_t length)
{
    KeyedEntry *e = find_entry(t, key, length);
    return e ? &e->value : nullptr;
}

void *keyed_get(const KeyedTable *t, const void *key, uint32_t length)
{
    KeyedEntry *e = find_entry(t, key, length);
    return e ? e->value : nullptr;
}

void *keyed_insert(KeyedTable *t, const void *key, uint32_t length, void *value)
{
    length = effective_length(key, length);
    if (!t->buckets) {
        t->bucket_count = bucket_count_of(t);
        // The bucket array is zeroed so that every chain starts empty. bucket_count is fixed here,
        // and keyed_bucket reads it on every later call.
        t->buckets = static_cast<KeyedEntry **>(zeb_alloc_zeroed(t->bucket_count, ZEB_PTR));
    }
    auto *e = static_cast<KeyedEntry *>(zeb_alloc(1, sizeof(KeyedEntry)));
    e->key_length = length;
    e->key = zeb_alloc(length, 1);
    // The key is copied only when there are bytes to copy. A null key has already been given
    // length 0, so memcpy never reads from a null pointer.
    if (length)
        memcpy(e->key, key, length);
    e->value = value;
    // No check for an existing equal key is made, so a duplicate goes in front and shadows the
    // older entry.
    KeyedEntry **head = &t->buckets[keyed_bucket(t, key, length)];
    e->next = *head;
    *head = e;
    return value;
}

void *keyed_set(KeyedTable *t, const void *key, uint32_t length, void *value)
{
    if (KeyedEntry *e = find_entry(t, key, length)) {
        e->value = value;
        return value;
    }
    return keyed_insert(t, key, length, value);
}

void keyed_set_owned(KeyedTable *t, const void *key, uint32_t length, void *value)
{
    if (KeyedEntry *e = find_entry(t, key, length)) {
        // Storing the same block again must not leave a freed value behind.
        if (e->value && e->value != value)
            zeb_free(e->value);
        e->value = value;
        return;
    }
    keyed_insert(t, key, length, value);
}

void keyed_remove_owned(KeyedTable *t, const void *key, uint32_t length)
{
    KeyedEntry *e = find_entry(t, key, length);
    if (!e)
        return;
    // Only the value of the newest matching entry is freed here; keyed_unlink then drops every
    // matching entry without freeing values.
    if (e->value)
        zeb_free(e->value);
    e->value = nullptr;
    keyed_unlink(t, key, length);
}

void keyed_unlink(KeyedTable *t, const void *key, uint32_t length)
{
    if (!t->buckets)
        return;
    length = effective_length(key, length);
    KeyedEntry **link = &t->buckets[keyed_bucket(t, key, length)];
    // The walk follows the address of each link, so a match is spliced out in place, and the same
    // pass goes on to remove any further entries with that key.
    while (KeyedEntry *e = *link) {
        if (key_equals(e, key, length)) {
            *link = e->next;
            zeb_free(e->key);
            zeb_free(e);
        } else {
            link = &e->next;
        }
    }
}

void keyed_keys(const KeyedTable *t, zeb_array *list)
{
    if (!t->buckets)
        return;
    uint32_t n = bucket_count_of(t);
    for (uint32_t b = 0; b < n; b++)
        for (KeyedEntry *e = t->buckets[b]; e; e = e->next)
            array_push(list, e->key);
}

uint32_t keyed_count(const KeyedTable *t)
{
    if (!t->buckets)
        return 0;
    uint32_t count = 0;
    uint32_t n = bucket_count_of(t);
    for (uint32_t b = 0; b < n; b++)
        for (KeyedEntry *e = t->buckets[b]; e; e = e->next)
            count++;
    return count;
}

void keyed_clear(KeyedTable *t)
{
    // Values belong to the caller here, so only entries, keys and the bucket array are freed.
    clear_table(t, false);
}

void keyed_clear_owned(KeyedTable *t)
{
    clear_table(t, true);
}
