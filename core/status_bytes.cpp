/*
 * Holds the three status bytes, zero at start and again after a reset.
 */
#include "core/status_bytes.h"

#include "core/state_reset.h"

uint8_t g_runStatus = 0;
uint8_t g_configStatus = 0;
uint8_t g_changeStatus = 0;

namespace {
const StateReset kStateReset([] {
    g_runStatus = 0;
    g_configStatus = 0;
    g_changeStatus = 0;
});
}  // namespace
