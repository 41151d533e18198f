// runtime/object_list.cpp - the name lookups over NULL-terminated name
// arrays; the list itself is a template in object_list.h.
#include "runtime/object_list.h"

namespace runtime {

int find_name(std::string_view text, const char* const* names)
{
    if (!names)
        return -1;
    for (int i = 0; names[i]; ++i)
        if (text == names[i])
            return i;
    return -1;
}

int find_name_prefix(std::string_view text, const char* const* names)
{
    if (!names)
        return -1;
    for (int i = 0; names[i]; ++i)
        if (text.starts_with(names[i]))
            return i;
    return -1;
}

}  // namespace runtime
