// Builders of the store's records and objects that the store's tests share.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "store/project_model.h"
#include "store/records.h"

namespace store_test {

inline store::RecordKey key_of(int16_t type, const char* name)
{
    store::RecordKey key{};
    key.type = type;
    store::pad_name(key.owner, name);
    return key;
}

// A string, function key, field or item of `owner` with its text or name.
template <class Record>
std::unique_ptr<Record> sub_record(const char* owner, uint32_t sequence, const char* text)
{
    auto r = store::new_record<Record>();
    r->key.sequence = sequence;
    store::pad_name(r->key.owner, owner);
    if constexpr (requires { r->text; })
        std::strncpy(r->text, text, sizeof r->text - 1);
    else if constexpr (requires { r->string; })
        std::strncpy(r->string, text, sizeof r->string - 1);
    else
        std::strncpy(r->name, text, sizeof r->name - 1);
    return r;
}

// A window as the designer creates it: never stored, its strings numbered
// from 0 with the counter past the last.
inline std::unique_ptr<store::WindowObject> new_window(const char* name, std::vector<const char*> texts)
{
    auto w = std::make_unique<store::WindowObject>();
    w->record = store::new_record<store::WindowRecord>();
    store::pad_name(w->record->key.owner, name);
    w->record->title_pos = 2;
    std::strcpy(w->record->title, " Title ");
    uint32_t n = 0;
    for (const char* text : texts)
        w->strings.append(sub_record<store::StringRecord>(name, n++, text));
    w->record->next_string = n;
    w->changed = store::changed_never_stored | store::changed_window |
                 (texts.empty() ? 0 : store::changed_strings);
    return w;
}

}  // namespace store_test
