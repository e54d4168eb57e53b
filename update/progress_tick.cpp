/*
 * Raises the bar by one once (counter+1)*10 reaches it: at 30, every third tick.
 */
#include "update/progress_tick.h"

namespace kx {

int ProgressTick(int value, int &counter)
{
    if (value >= kTickCeiling)
        return value;
    const int before = counter++;
    if (before * 10 + 10 >= value) {
        counter = 0;
        ++value;
    }
    return value;
}

} // namespace kx
