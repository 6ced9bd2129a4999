#pragma once
// The refusal type of every rule lives with the data layer; kept here for includes that name it so.
#include "data/refusal.h"
