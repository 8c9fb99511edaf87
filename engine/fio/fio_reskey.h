#pragma once
#include "engine/fio/fio_resitem.h"

// Key types: 1 text, 2 and 8 integers (kept as decimal text), 3 window file reference,
// 4 to 7 file references; any other type has no value.
class fio_reskey : public fio_resitem {
public:
    fio_reskey(const uti_string& name, int type, const uti_string& value)
        : fio_resitem(name), m_type(type), m_value(value) {}

    bool isnode() const override { return false; }
    int save(fio_writer& w, bool flatten) const override;
    using fio_resitem::save;
    // Reads the key's value by its type; the node loader reads type and name.
    int load(fio_reader& r, bool mergeonly) override;

    int gettype() const { return m_type; }
    void settype(int type) { m_type = type; }
    const uti_string& getvalue() const { return m_value; }
    void setvalue(const uti_string& v) { m_value = v; }
    // The skin file name after "~REF:", or empty when the value is no reference.
    uti_string getrefpath() const;

    static bool isstringtype(int type) { return type == 1 || (type >= 3 && type <= 7); }
    static bool isinttype(int type) { return type == 2 || type == 8; }

private:
    int m_type;
    uti_string m_value;
};
