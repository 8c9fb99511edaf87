/*
 * Keeps a tree of named nodes and typed keys and moves it to and from a tagged stream. load checks
 * the opening tag and name, then loadbody reads the children, calls itself for nested nodes and
 * merges into what the tree already holds. Lookups compare names one level at a time, and getrect
 * builds on them. A node owns its children, so removing one also deletes everything below it.
 */
#include "engine/fio/fio_resnode.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_writer.h"

int fio_resnode::save(fio_writer& w, bool flatten) const {
    if (w.writeint(nodebegin) < 0 || w.writestring(m_name) < 0) return -1;
    for (const auto& c : m_children)
        if (c->save(w, flatten) < 0) return -1;
    return w.writeint(nodeend) < 0 ? -1 : 0;
}

int fio_resnode::load(fio_reader& r, bool mergeonly) {
    int tag = 0;
    if (r.readint(tag) < 0 || tag != nodebegin) return -2;
    uti_string name;
    if (r.readstring(name) < 0) return -2;
    m_name = name;
    return loadbody(r, mergeonly, 0);
}

int fio_resnode::loadbody(fio_reader& r, bool mergeonly, int depth) {
    // The outermost node has depth 0, so 64 levels below it are accepted and the next returns -2.
    if (depth > maxdepth) return -2;
    for (;;) {
        int n = 0;
        // A stream that ends before its closing tag is damaged, not endless.
        if (r.readint(n) < 0) return -2;
        // The same integer is either the closing tag, the opening tag of a nested node or a key's
        // type, so no key type may be 99 or 100.
        if (n == nodeend) return 0;
        uti_string name;
        if (r.readstring(name) < 0) return -2;

        fio_resnode* node = nullptr;
        fio_reskey* key = nullptr;
        for (const auto& c : m_children) {
            if (!(c->getname() == name)) continue;
            if (c->isnode() && !node) node = static_cast<fio_resnode*>(c.get());
            if (!c->isnode() && !key) key = static_cast<fio_reskey*>(c.get());
        }

        if (n == nodebegin) {
            // The stream decides the kind: a key gives way to a node of the same name, and the
            // other way round below.
            if (key) removechild(key);
            bool created = !node;
            if (created) node = addnode(name);
            int rc = node->loadbody(r, mergeonly, depth + 1);
            // With mergeonly, an unknown item is still read in full, because the stream must stand
            // at the next tag, and is then dropped. This comes before the error check so that a
            // failed read leaves no new item behind either.
            if (created && mergeonly) removechild(node);
            if (rc < 0) return rc;
        } else {
            if (node) removechild(node);
            bool created = !key;
            if (created) key = addkey(name, n, uti_string());
            // The value is laid out by the stream's type, whatever the key held before.
            key->settype(n);
            int rc = key->load(r, mergeonly);
            if (created && mergeonly) removechild(key);
            if (rc < 0) return rc;
        }
    }
}

fio_resitem* fio_resnode::adopt(std::unique_ptr<fio_resitem> item) {
    // getpath and getroot climb through this link.
    item->m_parent = this;
    m_children.push_back(std::move(item));
    return m_children.back().get();
}

fio_reskey* fio_resnode::addkey(const uti_string& name, int type, const uti_string& value) {
    try {
        return static_cast<fio_reskey*>(adopt(std::make_unique<fio_reskey>(name, type, value)));
    } catch (...) {
        throw -1;
    }
}

fio_resnode* fio_resnode::addnode(const uti_string& name) {
    try {
        return static_cast<fio_resnode*>(adopt(std::make_unique<fio_resnode>(name)));
    } catch (...) {
        throw -1;
    }
}

void fio_resnode::removechild(fio_resitem* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const std::unique_ptr<fio_resitem>& c) { return c.get() == child; });
    if (it != m_children.end()) m_children.erase(it);
}

fio_resitem* fio_resnode::findchild(const uti_string& name) const {
    for (const auto& c : m_children)
        if (c->getname() == name) return c.get();
    return nullptr;
}

fio_resitem* fio_resnode::findpath(const uti_string& path) const {
    if (path.find("\\") < 0) return findchild(path);
    uti_string rest = path;
    // For "A\B\X1", the child "A" is looked up here and "B\X1" is left for the recursive call.
    uti_string first = rest.poptoken("\\");
    fio_resitem* child = findchild(first);
    if (!child || !child->isnode()) return nullptr;
    return static_cast<fio_resnode*>(child)->findpath(rest);
}

int fio_resnode::getrect(uti_rect& r) const {
    const char* names[4] = {"X1", "Y1", "X2", "Y2"};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        fio_resitem* c = findchild(names[i]);
        if (!c || c->isnode()) return -1;
        v[i] = std::atoi(static_cast<fio_reskey*>(c)->getvalue().c_str());
    }
    // Assigned only after all four keys were found, so a failure leaves r unchanged.
    r = uti_rect(v[0], v[1], v[2], v[3]);
    return 0;
}
