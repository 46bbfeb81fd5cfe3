/*
 * Asks glibc's malloc_trim to release free heap memory to the system.
 */
#include "MemoryTrim.h"

#include <malloc.h>

bool TrimWorkingSet() {
    return ::malloc_trim(0) == 1;
}
