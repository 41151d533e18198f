// store/current.cpp - the one instance of the program-wide designer state.
#include "store/current.h"

namespace store {

Current& current()
{
    static Current state;
    return state;
}

}  // namespace store
