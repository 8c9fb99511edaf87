#include "engine/uti/uti_stringmap.h"

#include "engine/fio/fio_reader.h"

int uti_stringmap::read(fio_reader& r) {
    int count = 0;
    if (r.readint(count) < 0) count = 0;
    int pairs = 0;
    for (; pairs < count; ++pairs) {
        uti_string name, value;
        // Stop at the end of the data instead of looping over a count that is not there.
        if (r.readstring(name) < 0) break;
        r.readstring(value);
        (*this)[name] = value;
    }
    return pairs;
}

bool uti_stringmap::contains(const uti_string& name) const { return find(name) != end(); }
