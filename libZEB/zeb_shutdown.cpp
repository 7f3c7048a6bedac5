// Process shutdown. Placeholder until the runtime closes its subsystems here.
#include "zeb_util.h"

void zeb_shutdown(int abnormal)
{
    zeb_process_end(abnormal);
    __builtin_unreachable();
}
