// A small in-memory tree storage for the framework's tests: elements, attributes and text.
#pragma once

#include "odsp/Storage.h"

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// MemoryNode is one element of the tree: its name, its attributes in the order they were stored,
// its space-joined text, its child elements, and the read positions that Load advances.
struct MemoryNode
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<MemoryNode> children;
    // Read cursors.
    std::size_t textPos = 0;
    // For each child name, how many children of that name Load has already consumed, so repeated
    // loads of one name walk successive children.
    std::map<std::string, std::size_t> nextChild;

    // Returns the k-th child with the given name, counting from 0; k is only decremented on a name
    // match, so k = 1 skips the first match. Returns null when there are too few matches.
    const MemoryNode* Child(const std::string& childName, std::size_t k = 0) const
    {
        for (const MemoryNode& c : children)
            if (c.name == childName && k-- == 0)
                return &c;
        return nullptr;
    }
    // The non-const overload reuses the const search and removes const from its result.
    MemoryNode* Child(const std::string& childName, std::size_t k = 0)
    {
        return const_cast<MemoryNode*>(static_cast<const MemoryNode*>(this)->Child(childName, k));
    }
    // Returns the first attribute with that name, or null; duplicates stay stored but cannot be
    // reached.
    const std::string* Attribute(const std::string& attributeName) const
    {
        for (const auto& [n, v] : attributes)
            if (n == attributeName)
                return &v;
        return nullptr;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> names;
        for (const MemoryNode& c : children)
            names.push_back(c.name);
        return names;
    }
};

// The stack of MemoryStorage holds the node that Store and Load currently work on. Component
// elements push their new child, read or write through themselves, and pop it again.
class MemoryStorage : public ODSP::Storage
{
public:
    // The root starts on the stack, so top-level items go into root.
    MemoryStorage() { mStack.push_back(&root); }

    MemoryNode root;

    // Starts reading from the beginning again.
    void Rewind() { Rewind(root); }

    void Store(const ODSP::Storable& storable) override
    {
        // The reference dynamic_cast throws std::bad_cast for a storable that is not XMLable.
        const auto& item = dynamic_cast<const ODSP::XMLable&>(storable);
        MemoryNode& current = *mStack.back();
        std::string content = item.GetContent();
        // A single trailing NUL character is dropped from the content before it is kept.
        if (!content.empty() && content.back() == '\0')
            content.pop_back();
        if (item.IsXMLElement()) {
            current.children.push_back(MemoryNode{item.GetXMLName(), {}, {}, {}, 0, {}});
            MemoryNode& child = current.children.back();
            if (const auto* component = dynamic_cast<const ODSP::XMLComponentAdapter*>(&storable)) {
                mStack.push_back(&child);
                component->WriteTo(*this);
                mStack.pop_back();
            } else {
                child.text = content;
            }
        } else if (item.IsXMLAttribute()) {
            current.attributes.emplace_back(item.GetXMLName(), content);
        } else {
            // Plain text items are joined with one space, which the text branch of Load uses as
            // the separator when it reads them back.
            if (!current.text.empty())
                current.text += ' ';
            current.text += content;
        }
    }

    bool Load(ODSP::Storable& storable) override
    {
        auto& item = dynamic_cast<ODSP::XMLable&>(storable);
        MemoryNode& current = *mStack.back();
        if (item.IsXMLElement()) {
            const std::string name = item.GetXMLName();
            // The first lookup of a name inserts a count of 0, so the first load of that name
            // takes the first matching child.
            MemoryNode* child = current.Child(name, current.nextChild[name]);
            if (!child)
                return false;
            // The count only moves forward after a child was found, so a failed load can be
            // retried.
            ++current.nextChild[name];
            if (auto* component = dynamic_cast<ODSP::XMLComponentAdapter*>(&storable)) {
                mStack.push_back(child);
                component->ReadFrom(*this);
                mStack.pop_back();
                return true;
            }
            std::istringstream in(child->text);
            item.ExtractContent(in);
            return true;
        }
        if (item.IsXMLAttribute()) {
            const std::string* value = current.Attribute(item.GetXMLName());
            if (!value)
                return false;
            std::istringstream in(*value);
            item.ExtractContent(in);
            // An attribute counts as read if extraction succeeded, or if it failed only because it
            // reached the end of the value.
            return !in.fail() || in.eof();
        }
        // Text: successive loads continue where the previous one stopped.
        std::size_t pos = current.textPos;
        while (pos < current.text.size() && current.text[pos] == ' ')
            ++pos;
        if (pos >= current.text.size())
            return false;
        std::istringstream in(current.text.substr(pos));
        item.ExtractContent(in);
        const bool failedInside = in.fail() && !in.eof();
        // Reaching the end means the whole rest of the text was used. For the text "1 2", the
        // first load reads 1 and tellg gives 1, the second skips the space and reads to the end,
        // giving textPos 3, and a third load returns false.
        const std::streamoff consumed = in.eof()
                                            ? static_cast<std::streamoff>(current.text.size() - pos)
                                            : static_cast<std::streamoff>(in.tellg());
        // A failed read makes tellg return -1, so a load that used no text returns false.
        if (failedInside || consumed <= 0)
            return false;
        current.textPos = pos + static_cast<std::size_t>(consumed);
        return true;
    }

private:
    // Resets the read positions of the node and of every node below it; the stored content is
    // kept.
    static void Rewind(MemoryNode& node)
    {
        node.textPos = 0;
        node.nextChild.clear();
        for (MemoryNode& c : node.children)
            Rewind(c);
    }
    std::vector<MemoryNode*> mStack;
};
