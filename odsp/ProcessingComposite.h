// A processing made of an ordered list of child processings, started and stopped together.
#pragma once

#include "odsp/Processing.h"

#include <vector>

namespace ODSP {

class ProcessingComposite : public Processing
{
public:
    ProcessingComposite() = default;
    // Frees the child list without destroying the children; they are left without parent.
    ~ProcessingComposite() override;
    const char* GetClassName() const override { return "Composite"; }

    // Appends unless listed already.
    void Insert(Processing* child);
    // Nothing when absent.
    void Remove(Processing* child);
    const std::vector<Processing*>& GetChildren() const { return mChildren; }

protected:
    // Starts the children in order; when one does not run, stops those before it and throws.
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    void StopFirst(std::size_t count);
    std::vector<Processing*> mChildren;
};

} // namespace ODSP
