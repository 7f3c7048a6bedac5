// Allocator, growable array, strings, timers and random helpers.
#include "zeb_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zeb_harness.h"

namespace {

// Switches the pools on for one test, whatever the build's default.
struct Pooling {
    // The flag is saved at construction, because member initialisers run before the constructor
    // body, and restored on destruction so later tests see the build's default.
    bool saved = zeb_alloc_pooling;
    Pooling() { zeb_alloc_pooling = true; }
    ~Pooling() { zeb_alloc_pooling = saved; }
};

// Frees a returned string after copying it; null becomes "<null>".
std::string take(char *s)
{
    std::string r = s ? s : "<null>";
    zeb_free(s);
    return r;
}

} // namespace

TEST(Alloc, SizeClasses)
{
    // Classes are 8 bytes apart: class = (bytes − 1) / 8, with 0 counting as 1, so 9 gives class 1
    // (16 bytes) and 519 gives class 64 (520 bytes). Past 520 there is no class (−1), yet 521 is
    // still rounded up to 528. Every block is aligned for max_align_t.
    struct Case {
        size_t bytes;
        int size_class;
        size_t rounded;
    } cases[] = {
        {0, 0, 8}, {1, 0, 8}, {8, 0, 8}, {9, 1, 16}, {17, 2, 24}, {24, 2, 24}, {519, 64, 520}, {520, 64, 520}, {521, -1, 528},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zeb_size_class(c.bytes), c.size_class) << c.bytes;
        void *b = zeb_alloc(1, c.bytes);
        EXPECT_EQ(zeb_block_size(b), c.rounded) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u) << c.bytes;
        zeb_free(b);
    }
}

TEST(Alloc, FreedBlockIsReusedByItsClass)
{
    Pooling on;
    void *a = zeb_alloc(1, 24);
    zeb_free(a);
    EXPECT_EQ(zeb_alloc(1, 17), a); // 17 rounds to the same class as 24
    zeb_free(a);

    // Large blocks are not pooled.
    unsigned before = zeb_pool_count(64);
    // Class 64 is the largest; a 521-byte block has no class, so that pool's count is unchanged.
    zeb_free(zeb_alloc(1, 521));
    EXPECT_EQ(zeb_pool_count(64), before);
}

TEST(Alloc, PrimePoolLeavesBlocksOnTheList)
{
    Pooling on;
    // Priming takes what the list already holds first, so afterwards the
    // list holds at least the primed count and never loses blocks.
    unsigned k = unsigned(zeb_size_class(200));
    unsigned before = zeb_pool_count(k);
    zeb_prime_pool(before + 5, 200);
    EXPECT_EQ(zeb_pool_count(k), before + 5);
    // A smaller count than the list holds neither adds nor removes blocks.
    zeb_prime_pool(2, 200);
    EXPECT_EQ(zeb_pool_count(k), before + 5);
}

TEST(Alloc, ZeroedAndGrow)
{
    char *p = static_cast<char *>(zeb_alloc_zeroed(3, 7));
    // 3 × 7 = 21 bytes round up to 24, and all 24 must be zero, not only the 21 asked for.
    for (int i = 0; i < 24; i++) EXPECT_EQ(p[i], 0);
    std::memcpy(p, "abcdefghijklmnopqrstuvw", 24);
    // 1000 is already a multiple of 8, so the block is exactly that size, and the first 24 bytes
    // are kept.
    p = static_cast<char *>(zeb_grow(p, 1, 1000));
    EXPECT_EQ(zeb_block_size(p), 1000u);
    EXPECT_EQ(std::memcmp(p, "abcdefghijklmnopqrstuvw", 24), 0);
    zeb_free(p);
    zeb_free(nullptr);
}

TEST(Alloc, SizesTheHeaderCannotRecordAreFatal)
{
    // A block records its size in 32 bits: larger requests, and products that
    // overflow, end the program instead of handing out a short block.
    harness_session session;
    // 2^29 × 8 is 2^32, one past 32 bits; SIZE_MAX / 2 × 4 overflows size_t; UINT32_MAX bytes fit
    // in 32 bits yet are still fatal.
    const std::pair<size_t, size_t> requests[] = {{size_t(1) << 29, 8}, {SIZE_MAX / 2, 4}, {1, UINT32_MAX}};
    for (const auto &request : requests) {
        const size_t count = request.first, size = request.second;
        testing::internal::CaptureStderr();
        harness_exit_status st = harness_catch_exit([&] { zeb_alloc(count, size); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(st.ended && st.abnormal) << count << " x " << size;
        EXPECT_NE(err.find("Out of memory"), std::string::npos) << err;
    }
}

TEST(Array, GrowthFollowsTheStep)
{
    // Capacity grows by one step at a time until it holds eight steps, then doubles. With step 4,
    // 32 pushes fit in 32, the 33rd push gives 64 and the 65th gives 128; with step 16, 128 = 8 ×
    // 16 grows to 256.
    struct Case {
        uint32_t step, pushes, capacity;
    } cases[] = {{16, 1, 16}, {16, 16, 16}, {16, 17, 32}, {4, 4, 4}, {4, 5, 8}, {1024, 3, 1024},
                 // a list whose storage holds eight steps doubles
                 {4, 32, 32}, {4, 33, 64}, {4, 65, 128}, {16, 129, 256}, {1024, 8193, 16384}};
    for (const Case &c : cases) {
        zeb_array a;
        array_init(&a);
        // The step is set after init and before the first push; array_free_storage leaves it in
        // place, as checked below.
        a.step = c.step;
        for (uint32_t i = 0; i < c.pushes; i++) array_push(&a, reinterpret_cast<void *>(uintptr_t(i + 1)));
        EXPECT_EQ(a.capacity, c.capacity) << c.step << " " << c.pushes;
        EXPECT_EQ(a.count, c.pushes);
        for (uint32_t i = 0; i < c.pushes; i++) EXPECT_EQ(array_get(&a, i), reinterpret_cast<void *>(uintptr_t(i + 1)));
        array_free_storage(&a);
        EXPECT_EQ(a.step, c.step);
    }
}

TEST(Array, FirstPushesAndReserve)
{
    zeb_array a;
    array_init(&a);
    array_push(&a, &a);
    // The first push with the default settings allocates 16 slots; reserving 16 keeps them, and
    // reserving 17 grows to 32.
    EXPECT_EQ(a.capacity, 16u);
    array_reserve(&a, 16, ZEB_PTR);
    EXPECT_EQ(a.capacity, 16u);
    array_reserve(&a, 17, ZEB_PTR);
    EXPECT_EQ(a.capacity, 32u);
    EXPECT_EQ(array_get(&a, 0), &a);
    array_free_storage(&a);
}

TEST(Array, LongListsGrowGeometricallyInWholeSteps)
{
    // A million pushes regrow the storage a few dozen times, not n / step
    // times; every capacity is a multiple of the step.
    for (uint32_t step : {16u, 12u, 1000u}) {
        zeb_array a;
        array_init(&a);
        a.step = step;
        uint32_t grows = 0, cap = 0;
        for (uint32_t i = 0; i < 1000000; i++) {
            array_push(&a, reinterpret_cast<void *>(uintptr_t(i)));
            // Each change of capacity is one regrowth, and each new capacity must be a multiple of
            // the step and hold every item.
            if (a.capacity != cap) {
                grows++;
                cap = a.capacity;
                EXPECT_EQ(cap % step, 0u) << step;
                EXPECT_GE(cap, a.count);
            }
        }
        // For step 16, doubling from 128 reaches 1048576 in 13 grows, well inside the 20 allowed
        // after the linear ones.
        EXPECT_LE(grows, ZEB_ARRAY_LINEAR_STEPS + 20) << step;
        EXPECT_EQ(array_get(&a, 999999), reinterpret_cast<void *>(uintptr_t(999999)));
        // A reservation beyond double the capacity takes the next multiple
        // of the step above it.
        array_reserve(&a, 5 * a.capacity, ZEB_PTR);
        EXPECT_EQ(a.capacity % step, 0u);
        // If cap is 1048576, reserving 5242880 gives 5242896: one step more, even though 5 × cap
        // is already a multiple of the step.
        EXPECT_EQ(a.capacity, 5 * cap + step);
        array_free_storage(&a);
    }
}

TEST(Array, CompactHoleAndPop)
{
    int v[3];
    zeb_array a;
    array_init(&a);
    void *items[] = {&v[0], nullptr, &v[1], nullptr, &v[2]};
    for (void *p : items) array_push(&a, p);
    // Compaction drops the null slots, keeps the others in order and returns the new count.
    EXPECT_EQ(array_compact(&a), 3u);
    EXPECT_EQ(array_get(&a, 0), &v[0]);
    EXPECT_EQ(array_get(&a, 1), &v[1]);
    EXPECT_EQ(array_get(&a, 2), &v[2]);

    array_set(&a, 1, nullptr);
    // The hole at index 1 is filled; with no hole left, the next call appends and the count rises
    // to 4.
    array_put_in_hole(&a, &v[2]);
    EXPECT_EQ(array_get(&a, 1), &v[2]);
    array_put_in_hole(&a, &v[0]);
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(array_last(&a), &v[0]);
    EXPECT_EQ(array_pop(&a), &v[0]);
    EXPECT_EQ(a.count, 3u);
    array_clear(&a);
    EXPECT_EQ(a.count, 0u);
    EXPECT_GE(a.capacity, 16u);
    array_free_storage(&a);
}

TEST(Array, RecordsAppendMoveAndFreeItems)
{
    struct Rec {
        int a;
        double b;
    };
    zeb_array recs;
    array_init(&recs);
    recs.step = 4;
    for (int i = 0; i < 10; i++) {
        Rec r{i, i * 0.5};
        array_push_copy(&recs, &r, sizeof r);
    }
    // With step 4, ten records need the third linear step: 4, 8, then 12.
    EXPECT_EQ(recs.capacity, 12u);
    EXPECT_EQ(array_item<Rec>(&recs, 7)->a, 7);
    Rec last{};
    array_pop_copy(&recs, &last, sizeof last);
    EXPECT_EQ(last.a, 9);
    array_pop_copy(&recs, nullptr, sizeof last);
    EXPECT_EQ(recs.count, 8u);
    array_free_storage(&recs);

    zeb_array *src = array_new(), *dst = array_new();
    array_push(src, str_dup("x"));
    array_push(src, nullptr);
    array_push(src, str_dup("y"));
    array_push(dst, str_dup("w"));
    // The items are appended after dst's own, nulls included, giving 1 + 3; src is left empty,
    // with no storage.
    array_move_all(src, dst);
    EXPECT_EQ(src->count, 0u);
    EXPECT_EQ(src->items, nullptr);
    ASSERT_EQ(dst->count, 4u);
    EXPECT_STREQ(static_cast<char *>(array_get(dst, 3)), "y");
    // The strings moved into dst are released through dst only; src holds none.
    array_free_items(dst);
    array_free(src);
    array_free(dst);
}

TEST(Array, ShuffleIsAPermutation)
{
    // A fixed seed makes the shuffle repeatable, so the "moved" check cannot fail by chance.
    zeb_rand_seed(7);
    int v[20];
    zeb_array a;
    array_init(&a);
    for (int &x : v) array_push(&a, &x);
    array_shuffle(&a);
    int seen[20] = {};
    bool moved = false;
    for (uint32_t i = 0; i < a.count; i++) {
        int idx = int(static_cast<int *>(array_get(&a, i)) - v);
        seen[idx]++;
        moved |= idx != int(i);
    }
    for (int s : seen) EXPECT_EQ(s, 1);
    EXPECT_TRUE(moved);
    array_free_storage(&a);
}

TEST(Text, Buffers)
{
    zeb_array t;
    array_init(&t);
    EXPECT_STREQ(text_c_str(&t), "");
    text_append(&t, "abc");
    text_append(&t, "");
    text_append(&t, nullptr);
    text_append_bytes(&t, "de\0f", 4);
    // Null and empty appends add nothing; all four bytes, embedded zero included, count, making 7.
    EXPECT_EQ(t.count, 7u);
    EXPECT_EQ(std::memcmp(text_c_str(&t), "abcde\0f\0", 8), 0);
    array_free_storage(&t);
}

TEST(Str, Thousands)
{
    struct Case {
        int32_t n;
        const char *text;
    } cases[] = {
        {0, "0"},           {5, "5"},          {-5, "-5"},         {999, "999"},
        {1000, "1,000"},    {1005, "1,005"},   {-1234567, "-1,234,567"},
        {1000000, "1,000,000"}, {2147483647, "2,147,483,647"}, {INT32_MIN, "-2,147,483,648"},
    };
    for (const Case &c : cases) EXPECT_EQ(take(str_thousands(c.n)), c.text) << c.n;
}

TEST(Str, ReplaceAll)
{
    // Replacement scans left to right without overlap, so "aaa" with "aa" gives "x" and leaves the
    // last "a". An empty or null pattern returns an unchanged copy, and a null source gives null.
    struct Case {
        const char *s, *pattern, *replacement, *result;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "x", "xa"},
        {"hello", "zz", "y", "hello"},
        {"hello", "", "y", "hello"},
        {"hello", nullptr, "y", "hello"},
        {"%d items", "%d", "12", "12 items"},
        {nullptr, "a", "b", "<null>"},
    };
    for (const Case &c : cases) EXPECT_EQ(take(str_replace_all(c.s, c.pattern, c.replacement)), c.result);
    EXPECT_EQ(take(str_replace_number("score: #", "#", 4000000000u)), "score: 4000000000");
}

TEST(Str, ConcatDupCompare)
{
    // Concatenation stops at the first null argument, so "d" is never added.
    EXPECT_EQ(take(str_concat("a", "bc", nullptr, "d")), "abc");
    EXPECT_EQ(take(str_concat_v(nullptr)), "");
    EXPECT_EQ(take(str_dup(nullptr)), "<null>");
    EXPECT_EQ(take(str_dup_n("abcdef", 3)), "abc");
    EXPECT_EQ(take(str_dup_n("ab", 10)), "ab");

    // The comparison returns only −1, 0 or 1. Null sorts before any text, and bytes compare
    // unsigned, so 0xE9 is above "z".
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {{"a", "b", -1}, {"b", "a", 1}, {"a", "a", 0}, {nullptr, "a", -1}, {"a", nullptr, 1},
                 {nullptr, nullptr, 0}, {"\xe9", "z", 1}, {"ab", "abc", -1}};
    for (const Case &c : cases) EXPECT_EQ(str_compare(c.a, c.b), c.result);
    EXPECT_EQ(str_length(nullptr), 0u);
    EXPECT_EQ(str_digits(0), 1u);
    EXPECT_EQ(str_digits(9), 1u);
    EXPECT_EQ(str_digits(10), 2u);
    EXPECT_EQ(str_digits(4294967295u), 10u);
    EXPECT_TRUE(str_ends_with("castle.png", ".png"));
    EXPECT_FALSE(str_ends_with("png", ".png"));
    EXPECT_FALSE(str_ends_with(nullptr, ""));
}

TEST(Str, InPlaceEdits)
{
    // str_clear_high_bits clears bit 7 of the first n bytes only: 0xE1 & 0x7F is 0x61 ('a'), and
    // the third byte keeps its bit.
    struct Case {
        void (*edit)(char *);
        const char *in, *out;
    } cases[] = {
        {str_trim_left, "  \t ab ", "ab "},
        {str_trim_right, " ab \n\t", " ab"},
        {str_trim, " \n ab c \r\n", "ab c"},
        {str_trim, "   ", ""},
        {str_reverse, "abcd", "dcba"},
        {str_reverse, "abc", "cba"},
        {str_capitalise_words, "hELLO wORLD  again", "Hello World  Again"},
        {[](char *s) { str_remove_chars(s, " \t"); }, " a b\tc ", "abc"},
        {[](char *s) { str_truncate(s, 3); }, "abcdef", "abc"},
        {[](char *s) { str_truncate(s, 9); }, "abc", "abc"},
        {[](char *s) { str_clear_high_bits(s, 2); }, "\xe1\xe2\xe3", "ab\xe3"},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        c.edit(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // The copy holds only the first 3 bytes, so "z" is dropped.
    EXPECT_EQ(take(str_copy_clear_high_bits("\xe1\xe2\xe3z", 3)), "abc");
}

TEST(Points, NormaliseAndEqual)
{
    float x = 3, y = 4;
    vec_normalise(&x, &y);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.8f);
    x = 0.0005f, y = 0.0005f;
    // A vector this short, about 0.0007 long, is set to zero rather than scaled.
    vec_normalise(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // Offsets of 0.0009 count as equal and 0.002 do not, so the tolerance lies between them.
    EXPECT_TRUE(points_equal(1, 2, 1.0009f, 1.9991f));
    EXPECT_FALSE(points_equal(1, 2, 1.002f, 2));
}

namespace {
// The callback receives only the timer, so the count is kept in a global and reset before each
// timer.
int fired;
void count_fire(zeb_timer *) { fired++; }
} // namespace

TEST(Timer, RepeatingCatchesUpOnceAndOneShotExpires)
{
    struct Step {
        uint32_t now;
        int fired_total;
        uint32_t origin;
    };
    zeb_timer t{100, 50, 1, 0, count_fire};
    fired = 0;
    // Origin is 100 and the period 50. At 120 less than a period has passed; at 150 exactly one
    // has, so the timer fires and origin moves to 150; at 151 nothing is due.
    Step steps[] = {{120, 0, 100}, {150, 1, 150}, {151, 1, 150}, {320, 2, 300}, {350, 3, 350}};
    // A period that is due exactly now counts as used: the timer does not fire
    // again on the next tick. Missed periods (200, 250, 300) fire once at 320.
    for (const Step &s : steps) {
        timer_tick(&t, s.now);
        EXPECT_EQ(fired, s.fired_total) << s.now;
        EXPECT_EQ(t.origin, s.origin) << s.now;
    }

    zeb_timer once{0, 10, 0, 0, count_fire};
    fired = 0;
    // The one-shot fires once at 10, is marked expired, and later ticks do nothing.
    timer_tick(&once, 5);
    timer_tick(&once, 10);
    timer_tick(&once, 100);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(once.expired);
}

TEST(Time, Conversions)
{
    // 7,507,999 ms. Each call gives its own unit's part, not a total, so minutes is 5, not 125,
    // and the 999 ms are dropped.
    uint32_t ms = 2 * 3600000u + 5 * 60000u + 7 * 1000u + 999u;
    EXPECT_EQ(time_hours(ms), 2u);
    EXPECT_EQ(time_minutes(ms), 5u);
    EXPECT_EQ(time_seconds(ms), 7u);
}

TEST(Rand, Ranges)
{
    zeb_rand_seed(12345);
    for (int i = 0; i < 5000; i++) {
        int r = zeb_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        int n = rand_int(9);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 9);
        float s = rand_signed();
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        float g = rand_range(10, 20);
        ASSERT_GE(g, 10.0f);
        ASSERT_LT(g, 20.0f);
    }
    zeb_rand_seed(1);
    int a = zeb_rand();
    zeb_rand_seed(1);
    EXPECT_EQ(zeb_rand(), a);
}

TEST(Report, FatalTextHasTheSuffixAndIsCutToFit)
{
    // The lambda is variadic so it can build the va_list that zeb_fatal_text takes.
    auto text = [](size_t size, const char *fmt, ...) {
        char buf[512];
        va_list ap;
        va_start(ap, fmt);
        zeb_fatal_text(buf, size, "wad_find", "/src/libZEB/zeb_wad.cpp", 42, fmt, ap);
        va_end(ap);
        return std::string(buf);
    };
    EXPECT_EQ(text(512, "Could not open %s.", "wad file"),
              "Error: Could not open wad file. (in function wad_find in zeb_wad.cpp:42).\n");
    std::string longer(600, 'x');
    std::string cut = text(512, "%s", longer.c_str());
    // A 600-character message cannot fit: the text is cut to 511 characters plus its terminator,
    // and the message gives way, not the suffix.
    EXPECT_EQ(cut.size(), 511u);
    EXPECT_EQ(cut.substr(cut.size() - 17), "zeb_wad.cpp:42).\n");
}

TEST(Report, WarningsOnlyWithTraceOne)
{
    const char *saved = std::getenv("ZEB_TRACE");
    // The value is copied because setenv may overwrite the storage that getenv returned.
    std::string kept = saved ? saved : "";
    struct Case {
        const char *trace;  // none: unset
        const char *expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"0", ""},
        {"", ""},
        {"yes", ""},
        {"1", "Warning: Sound file \"snd/x.wav\" not in wad. (in function "},
    };
    for (const Case &c : cases) {
        if (c.trace) setenv("ZEB_TRACE", c.trace, 1);
        else unsetenv("ZEB_TRACE");
        testing::internal::CaptureStderr();
        zeb_warn("Sound file \"%s\" not in wad.\n", "snd/x.wav");
        std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.trace ? c.trace : "unset");
        if (!*c.expected) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.rfind(c.expected, 0), 0u) << err;
            EXPECT_NE(err.find("util_test.cpp:"), std::string::npos) << err;
            // One line, whatever newline the message carried.
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
    }
    if (saved) setenv("ZEB_TRACE", kept.c_str(), 1);
    else unsetenv("ZEB_TRACE");
}
