#pragma once
#include <memory>
#include <vector>

#include "engine/fio/fio_resitem.h"
#include "engine/uti/uti_rect.h"

class fio_reskey;

// A node of a resource tree; owns its children, in insertion order.
// Stream form: int32 99, the name, the children, int32 100.
class fio_resnode : public fio_resitem {
public:
    static constexpr int nodebegin = 99;
    static constexpr int nodeend = 100;
    // Deeper trees are refused as damaged rather than recursing without bound.
    static constexpr int maxdepth = 64;

    explicit fio_resnode(const uti_string& name = uti_string()) : fio_resitem(name) {}

    bool isnode() const override { return true; }
    int save(fio_writer& w, bool flatten) const override;
    using fio_resitem::save;
    // 0; -2 when the stream does not start with a node or ends early (what was merged stays).
    int load(fio_reader& r, bool mergeonly) override;

    // Throw the int -1 when the item cannot be created.
    fio_reskey* addkey(const uti_string& name, int type, const uti_string& value);
    fio_resnode* addnode(const uti_string& name);

    // The first child of exactly that name (case-sensitive), or null.
    fio_resitem* findchild(const uti_string& name) const;
    // A path of names joined by "\", or null when a part is missing or an inner part is no node.
    fio_resitem* findpath(const uti_string& path) const;
    // The child keys X1, Y1, X2, Y2 as left, top, right, bottom; 0, or -1 when one is missing.
    int getrect(uti_rect& r) const;

    int getchildcount() const { return static_cast<int>(m_children.size()); }
    fio_resitem* getchild(int i) const { return m_children[static_cast<size_t>(i)].get(); }
    void clear() { m_children.clear(); }
    // Removes and deletes a child.
    void removechild(fio_resitem* child);

private:
    int loadbody(fio_reader& r, bool mergeonly, int depth);
    fio_resitem* adopt(std::unique_ptr<fio_resitem> item);

    std::vector<std::unique_ptr<fio_resitem>> m_children;
};
