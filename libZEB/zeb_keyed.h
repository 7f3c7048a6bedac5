// zeb_keyed: the engine's hash table keyed by byte strings.
//
// A fixed number of buckets of singly linked chains; the table never grows
// and never rehashes. Keys are byte strings of explicit length, copied into
// the table; callers keying by text pass strlen + 1 so that the terminating
// zero is part of the key. Each entry holds one pointer-sized value that
// belongs to the caller, except through the operations ending in _owned,
// which free values with zeb_free.
//
// A table starts empty without buckets: static tables are set up with their
// bucket count in their initial data ({11, nullptr}), others with keyed_init.
// The bucket array is made on the first insertion and goes again with
// keyed_clear / keyed_clear_owned.
#pragma once

#include <cstdint>

#include "zeb_util.h"

constexpr uint32_t KEYED_DEFAULT_BUCKETS = 43;
// Only this many leading bytes of a key take part in its hash.
constexpr uint32_t KEYED_HASH_BYTES = 64;

struct KeyedEntry;

struct KeyedTable {
    uint32_t bucket_count;  // 0 in static data means the default of 43
    KeyedEntry **buckets;   // none until the first insertion
};

// The one hash of the engine (also used by modules that keep their own
// chains). A missing key hashes to 0.
uint32_t keyed_hash(const void *key, uint32_t length);
// Bucket index of a key in the table.
uint32_t keyed_bucket(const KeyedTable *t, const void *key, uint32_t length);

void keyed_init(KeyedTable *t, uint32_t bucket_count);

// Slot of the value of the most recently inserted entry with this key, or none.
void **keyed_find(const KeyedTable *t, const void *key, uint32_t length);
void *keyed_get(const KeyedTable *t, const void *key, uint32_t length);

// New entry at the head of its bucket; an equal key inserted earlier is hidden,
// not replaced. Returns value.
void *keyed_insert(KeyedTable *t, const void *key, uint32_t length, void *value);
// Replaces the value of the existing entry (the old value is left alone), else
// inserts. Returns value.
void *keyed_set(KeyedTable *t, const void *key, uint32_t length, void *value);
// As keyed_set, but frees the replaced value (unless it is value itself).
void keyed_set_owned(KeyedTable *t, const void *key, uint32_t length, void *value);
// Frees the value keyed_find gives, then unlinks every entry with the key.
void keyed_remove_owned(KeyedTable *t, const void *key, uint32_t length);
// Removes every entry with the key, freeing entries and key copies, not values.
void keyed_unlink(KeyedTable *t, const void *key, uint32_t length);

// Appends every key (the table's own copies, valid until their entries go) to
// a pointer array (element size ZEB_PTR): buckets in index order, each chain
// most recently inserted first.
void keyed_keys(const KeyedTable *t, zeb_array *list);

// Number of entries (hidden ones included).
uint32_t keyed_count(const KeyedTable *t);

void keyed_clear(KeyedTable *t);
void keyed_clear_owned(KeyedTable *t);
