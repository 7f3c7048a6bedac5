// Keyed tables: the shared hash, bucket placement, chain order and the
// ownership rules of the insert / set / unlink / remove operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zeb_keyed.h"

namespace {

// A heap copy of s, for the owned operations that free the values they drop.
void *text_value(const char *s)
{
    return str_dup(s);
}

// Keys are copied out as zero-terminated text; only the array's storage is freed, because the key
// pointers belong to the table.
std::vector<std::string> listed_keys(const KeyedTable *t)
{
    zeb_array keys;
    array_init(&keys);
    keyed_keys(t, &keys);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < keys.count; i++)
        out.emplace_back(static_cast<const char *>(array_get(&keys, i)));
    array_free_storage(&keys);
    return out;
}

// Key bytes, the bucket count given to keyed_init, and the expected hash and bucket.
struct HashCase {
    const char *what;
    std::string key;
    uint32_t buckets;
    uint32_t hash;
    uint32_t bucket;
};

class KeyedHash : public testing::TestWithParam<HashCase> {};

TEST_P(KeyedHash, PlacesKeyInItsBucket)
{
    const HashCase &c = GetParam();
    // The expected hash is shown as an expression. For "a" with its zero: 97·61·5 = 29585, then
    // times 5 for the zero byte gives 147925. 147925 mod 43 is 5 and mod 11 is 8, matching the
    // bucket column.
    EXPECT_EQ(keyed_hash(c.key.data(), uint32_t(c.key.size())), c.hash);
    KeyedTable t;
    keyed_init(&t, c.buckets);
    EXPECT_EQ(keyed_bucket(&t, c.key.data(), uint32_t(c.key.size())), c.bucket);
}

// The terminating zero is part of text keys, so std::string(..., n) spells
// out the exact key bytes.
INSTANTIATE_TEST_SUITE_P(
    Keyed, KeyedHash,
    testing::Values(
        HashCase{"text a with its zero", std::string("a", 2), 43, (97u * 61 * 5 + 0) * 5, 5},
        HashCase{"init with 0 gives 43", std::string("a", 2), 0, 147925, 5},
        HashCase{"music table size", std::string("a", 2), 11, 147925, 8},
        HashCase{"byte 0xff counts as -1", std::string("\xff", 1), 43, 0u - 305u, 12},
        HashCase{"byte 0x80 counts as -128", std::string("\x80", 2), 43, 4294772096u, 36},
        HashCase{"accented text", std::string("\xe9t\xe9", 4), 43, 4294915446u, 24},
        HashCase{"empty key", std::string(), 43, 0, 0}),
    [](const testing::TestParamInfo<HashCase> &info) {
        // Parameter names must be identifiers, so every character that is not alphanumeric becomes
        // an underscore.
        std::string name;
        for (const char *p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Keyed, MissingKeyHashesToBucketZero)
{
    // A table set by hand with 43 buckets and no bucket array yet.
    KeyedTable t = {43, nullptr};
    EXPECT_EQ(keyed_hash(nullptr, 7), 0u);
    EXPECT_EQ(keyed_bucket(&t, nullptr, 7), 0u);
    int v = 1;
    keyed_insert(&t, nullptr, 7, &v);
    // A value inserted under a null key with length 7 is found again with a null key of length 0.
    EXPECT_EQ(keyed_get(&t, nullptr, 0), &v);
    keyed_clear(&t);
}

TEST(Keyed, OnlyFirst64BytesHashButWholeKeyCompares)
{
    // Two 70-byte keys that differ only at byte 66, past the 64 hashed bytes, so they share a
    // bucket.
    std::string a(70, 'k'), b(70, 'k');
    a[66] = 'A';
    b[66] = 'B';
    KeyedTable t;
    keyed_init(&t, 0);
    EXPECT_EQ(keyed_bucket(&t, a.data(), 70), keyed_bucket(&t, b.data(), 70));
    int va = 1, vb = 2;
    keyed_insert(&t, a.data(), 70, &va);
    keyed_insert(&t, b.data(), 70, &vb);
    EXPECT_EQ(keyed_get(&t, a.data(), 70), &va);
    EXPECT_EQ(keyed_get(&t, b.data(), 70), &vb);
    EXPECT_EQ(keyed_get(&t, a.data(), 69), nullptr);  // length is part of the key
    EXPECT_EQ(keyed_count(&t), 2u);
    keyed_clear(&t);
}

// The bucket array is created by the first insert. Lookups, unlinks and removes on an empty table
// leave it absent. Clear frees it but keeps the bucket count for the next insert.
TEST(Keyed, BucketsComeWithFirstInsertAndGoWithClear)
{
    KeyedTable t;
    keyed_init(&t, 0);
    EXPECT_EQ(t.bucket_count, 43u);
    EXPECT_EQ(t.buckets, nullptr);
    int v = 0;
    EXPECT_EQ(keyed_find(&t, "a", 2), nullptr);
    keyed_unlink(&t, "a", 2);
    keyed_remove_owned(&t, "a", 2);
    EXPECT_EQ(t.buckets, nullptr);
    EXPECT_TRUE(listed_keys(&t).empty());

    keyed_insert(&t, "a", 2, &v);
    ASSERT_NE(t.buckets, nullptr);
    keyed_clear(&t);
    EXPECT_EQ(t.buckets, nullptr);
    EXPECT_EQ(t.bucket_count, 43u);
    EXPECT_EQ(keyed_get(&t, "a", 2), nullptr);

    KeyedTable zeroed = {};  // zero-filled record: default size on first use
    keyed_insert(&zeroed, "a", 2, &v);
    EXPECT_EQ(zeroed.bucket_count, 43u);
    EXPECT_EQ(keyed_get(&zeroed, "a", 2), &v);
    keyed_clear(&zeroed);
}

struct KeysCase {
    const char *what;
    uint32_t buckets;
    std::vector<std::string> inserted;
    std::vector<std::string> listed;
};

class KeyedKeys : public testing::TestWithParam<KeysCase> {};

// Each key is inserted with size + 1, so its terminating zero is part of the key, as in the hash
// cases.
TEST_P(KeyedKeys, ListsBucketsInOrderChainsNewestFirst)
{
    const KeysCase &c = GetParam();
    KeyedTable t;
    keyed_init(&t, c.buckets);
    for (const std::string &k : c.inserted)
        keyed_insert(&t, k.c_str(), uint32_t(k.size() + 1), nullptr);
    EXPECT_EQ(listed_keys(&t), c.listed);
    keyed_clear(&t);
}

// With 43 buckets "r" lies in bucket 1, "c" in 2, "a" in 5 and "b" in 25.
INSTANTIATE_TEST_SUITE_P(
    Keyed, KeyedKeys,
    testing::Values(KeysCase{"empty", 43, {}, {}},
                    KeysCase{"one chain", 1, {"a", "b", "c"}, {"c", "b", "a"}},
                    KeysCase{"bucket order", 43, {"a", "b", "c", "r"}, {"r", "c", "a", "b"}},
                    KeysCase{"same key twice", 43, {"a", "a"}, {"a", "a"}}),
    [](const testing::TestParamInfo<KeysCase> &info) {
        // Only spaces need replacing, because the case names hold nothing else outside letters.
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(Keyed, KeysAppendToExistingList)
{
    KeyedTable t;
    keyed_init(&t, 0);
    keyed_insert(&t, "a", 2, nullptr);
    zeb_array keys;
    array_init(&keys);
    int before = 0;
    array_push(&keys, &before);
    // keyed_keys appends after what the array already holds instead of emptying it.
    keyed_keys(&t, &keys);
    ASSERT_EQ(keys.count, 2u);
    EXPECT_EQ(array_get(&keys, 0), &before);
    EXPECT_STREQ(static_cast<const char *>(array_get(&keys, 1)), "a");
    // The listed key is the table's own copy, not the caller's text.
    char key[] = "a";
    keyed_insert(&t, key, 2, nullptr);
    keys.count = 0;
    keyed_keys(&t, &keys);
    // Both "a" entries share a bucket, and the chain lists newest first, so index 0 is the entry
    // inserted from key.
    EXPECT_NE(array_get(&keys, 0), static_cast<void *>(key));
    array_free_storage(&keys);
    keyed_clear(&t);
}

TEST(Keyed, InsertHidesAndUnlinkRemovesEveryEqualKey)
{
    KeyedTable t;
    // All four keys share the one chain. The second "key" hides the first, and both hidden and
    // visible entries count toward the four.
    keyed_init(&t, 1);  // one chain: neighbours must survive the unlink walk
    int first = 1, second = 2, other = 3;
    keyed_insert(&t, "x", 2, &other);
    EXPECT_EQ(keyed_insert(&t, "key", 4, &first), &first);
    keyed_insert(&t, "y", 2, &other);
    keyed_insert(&t, "key", 4, &second);
    EXPECT_EQ(keyed_get(&t, "key", 4), &second);
    EXPECT_EQ(keyed_count(&t), 4u);

    keyed_unlink(&t, "key", 4);
    EXPECT_EQ(keyed_get(&t, "key", 4), nullptr);
    // Unlink removed both "key" entries and kept x and y, listed newest first.
    EXPECT_EQ(listed_keys(&t), (std::vector<std::string>{"y", "x"}));
    keyed_clear(&t);
}

TEST(Keyed, SetReplacesInPlace)
{
    KeyedTable t;
    keyed_init(&t, 0);
    int a = 1, b = 2;
    EXPECT_EQ(keyed_set(&t, "k", 2, &a), &a);
    EXPECT_EQ(keyed_set(&t, "k", 2, &b), &b);
    EXPECT_EQ(keyed_count(&t), 1u);
    EXPECT_EQ(keyed_get(&t, "k", 2), &b);
    // keyed_find returns the address of the stored value, so writing through it changes what
    // keyed_get returns.
    void **slot = keyed_find(&t, "k", 2);
    ASSERT_NE(slot, nullptr);
    *slot = &a;
    EXPECT_EQ(keyed_get(&t, "k", 2), &a);
    keyed_clear(&t);
}

// The owned operations are checked for leaks and double frees by the
// sanitizer build; the pooled build also counts the freed blocks.
TEST(Keyed, SetOwnedFreesReplacedValueOnly)
{
    KeyedTable t;
    keyed_init(&t, 0);
    // The "old" copy is freed when "new" replaces it; passing the same block again frees nothing.
    keyed_set_owned(&t, "k", 2, text_value("old"));
    char *now = static_cast<char *>(text_value("new"));
    keyed_set_owned(&t, "k", 2, now);
    keyed_set_owned(&t, "k", 2, now);  // the same block again stays alive
    EXPECT_STREQ(static_cast<char *>(keyed_get(&t, "k", 2)), "new");
    EXPECT_EQ(keyed_count(&t), 1u);
    // Frees every stored value as well as the buckets.
    keyed_clear_owned(&t);
    EXPECT_EQ(t.buckets, nullptr);
}

TEST(Keyed, RemoveOwnedFreesNewestValueAndUnlinksAll)
{
    KeyedTable t;
    keyed_init(&t, 0);
    // Sizes of two different classes that other tests leave alone.
    void *older = zeb_alloc(1, 424);
    void *newer = zeb_alloc(1, 456);
    keyed_insert(&t, "k", 2, older);
    keyed_insert(&t, "k", 2, newer);
    keyed_insert(&t, "other", 6, text_value("kept"));
#ifndef ZEB_PLAIN_MALLOC
    // Pool counts are taken only in the pooled build. After the remove, the newer block's class
    // gains one free block and the older block's class is unchanged.
    int older_class = zeb_size_class(424), newer_class = zeb_size_class(456);
    unsigned older_free = zeb_pool_count(unsigned(older_class));
    unsigned newer_free = zeb_pool_count(unsigned(newer_class));
#endif
    // Unlinks both "k" entries but frees only the newest value; "other" and its value stay.
    keyed_remove_owned(&t, "k", 2);
#ifndef ZEB_PLAIN_MALLOC
    EXPECT_EQ(zeb_pool_count(unsigned(older_class)), older_free);
    EXPECT_EQ(zeb_pool_count(unsigned(newer_class)), newer_free + 1);
#endif
    EXPECT_EQ(keyed_get(&t, "k", 2), nullptr);
    EXPECT_EQ(keyed_count(&t), 1u);
    EXPECT_STREQ(static_cast<char *>(keyed_get(&t, "other", 6)), "kept");
    zeb_free(older);  // the hidden value stays the caller's
    keyed_clear_owned(&t);
}

}  // namespace
