#pragma once
#include "engine/uti/uti_string.h"

class fio_reader;
class fio_writer;
class fio_resnode;

// An item of a resource tree: a node with children or a key with a typed value. Items are
// addressed by paths of names joined by "\".
class fio_resitem {
public:
    explicit fio_resitem(const uti_string& name = uti_string()) : m_name(name) {}
    virtual ~fio_resitem() = default;
    fio_resitem(const fio_resitem&) = delete;
    fio_resitem& operator=(const fio_resitem&) = delete;

    virtual bool isnode() const = 0;
    // Writes the item to a file handle; with flatten, file references become plain entry names.
    // 0, or -1 when the stream failed.
    int save(int fd, bool flatten) const;
    virtual int save(fio_writer& w, bool flatten) const = 0;
    // Reads the item from the stream (merging into what exists); 0, or negative on bad input.
    virtual int load(fio_reader& r, bool mergeonly) = 0;

    const uti_string& getname() const { return m_name; }
    void setname(const uti_string& name) { m_name = name; }
    fio_resnode* getparent() const { return m_parent; }
    // The parent's path, "\" and the name (a root with an empty name adds nothing).
    uti_string getpath() const;
    fio_resnode* getroot();

protected:
    friend class fio_resnode;
    uti_string m_name;
    fio_resnode* m_parent = nullptr;
};
