// Points, timers and random numbers.
#include "zeb_util.h"

#include <cmath>

void vec_normalise(float *x, float *y)
{
    float len = std::sqrt(*x * *x + *y * *y);
    if (len <= 0.001f) {
        *x = 0;
        *y = 0;
        return;
    }
    *x /= len;
    *y /= len;
}

int points_equal(float x1, float y1, float x2, float y2)
{
    return float_same(x1, x2) && float_same(y1, y2);
}

void timer_tick(zeb_timer *t, uint32_t now)
{
    if (t->expired || now < t->origin + t->interval) return;
    t->callback(t);
    if (t->repeating) {
        // Missed periods fire once, not once each; the period that fired now
        // is used up too, so the next tick does not fire it a second time.
        if (t->interval == 0) t->origin = now;
        else
            while (t->origin + t->interval <= now) t->origin += t->interval;
    } else {
        t->expired = 1;
    }
}

// A 15-bit linear congruential generator: the same sequence on every platform.
static uint32_t rand_state = 1;

void zeb_rand_seed(uint32_t seed)
{
    rand_state = seed;
}

int zeb_rand(void)
{
    rand_state = rand_state * 214013u + 2531011u;
    return int((rand_state >> 16) & 0x7fff);
}

float rand_float(float x)
{
    return float(zeb_rand()) / 32768.0f * x;
}

int rand_int(int n)
{
    return int(float(zeb_rand()) / 32768.0f * float(n));
}

float rand_signed(void)
{
    return rand_float(2.0f) - 1.0f;
}

float rand_range(float a, float b)
{
    return a + rand_float(b - a);
}
