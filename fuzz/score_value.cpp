// Fuzz target: one value of the high-score file ("name,score,action"), as
// read at start-up. A value it keeps must leave one more entry with a name.
#include "vell_scores.h"
#include "vell_store_scores.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string value(reinterpret_cast<const char *>(data), size);
    uint32_t before = high_scores.entries.count;
    int kept = scores_parse_value(value.c_str());
    if (kept != int(high_scores.entries.count - before)) std::abort();
    if (kept && !*score_entry(before)->name) std::abort();
    scores_sort();
    scores_clear();
    return 0;
}
