#pragma once
#include "engine/fio/fio_resitem.h"

// Key types; a key of any other type has no value. Integers are kept as decimal text.
enum fio_keytype : int {
    FIO_KEY_TEXT = 1,         // text
    FIO_KEY_INTEGER = 2,      // an integer
    FIO_KEY_WINDOWREF = 3,    // a window file reference (an archive entry name)
    FIO_KEY_FIRSTFILEREF = 4, // file references (archive entry names) from here
    FIO_KEY_LASTFILEREF = 7,  // to here
    FIO_KEY_INTEGER2 = 8,     // an integer, like type 2
};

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

    static bool isstringtype(int type) {
        return type == FIO_KEY_TEXT || (type >= FIO_KEY_WINDOWREF && type <= FIO_KEY_LASTFILEREF);
    }
    static bool isinttype(int type) { return type == FIO_KEY_INTEGER || type == FIO_KEY_INTEGER2; }

private:
    int m_type;
    uti_string m_value;
};
