// The process-wide table of parameter descriptors that editor controls bind to.
#pragma once

#include <atomic>
#include <cstdint>

#include "tables/IParameter.h"

constexpr int32_t kParameterTableCapacity = 300;
constexpr int32_t kParameterTableRecords = 207;

// The descriptors, filled once per process by BuildParameterTable; entries from
// ParameterTableCount on stay default-constructed and are never searched.
extern CIParameter ParameterTable[kParameterTableCapacity];
// Used entries from the start; grows while the table is built (each entry is complete before
// the count covers it), 207 afterwards.
extern std::atomic<int32_t> ParameterTableCount;
// Set when the build has run.
extern std::atomic<bool> ParameterTableBuilt;

// Fills the table on the first call in the process; later calls, from any thread, wait until
// that build is complete and change nothing. Called when a plug-in instance is opened.
void BuildParameterTable();

// The descriptor with this group, index and sub-index, or null when the table holds none.
// Read-only: safe from any thread.
const CIParameter* FindParameter(int32_t group, int32_t index, int32_t subIndex);
