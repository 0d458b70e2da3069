// The process-wide constant table.
#include "engine/Constants.h"

const CConstants Constants;
