// The labels of our layout as a musician reads them: every control that sets something says what
// it sets with exactly one label, and no two controls shown together share a label.
#include "tables/ParameterTable.h"
#include "tools/EditorLayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace editorlayout;

bool TagIs(const Control& c, const char* tag)
{
    return std::memcmp(c.tag, tag, 4) == 0;
}

// Controls that show what they are without a label: the page's and dialogs' frames, the
// views, lists, keyboard and category columns, and the readouts, which set nothing.
bool SpeaksForItself(const Control& c)
{
    static const char* const kTags[] = {"BKGD", "DLOG", "ABOX", "RSYN", "BRWS",
                                        "KEYB", "CATB", "LMTR", "INFO"};
    for (const char* tag : kTags)
        if (TagIs(c, tag))
            return true;
    // The properties dialog of layout editing names its fields in its own picture.
    return c.dialogId == kDialogProperties;
}

// The texts that label a control where it stands: the name the control writes itself (from
// the descriptor it is bound to) and the caption our layout gives it (painted beside a field or
// wheel, or into a button's pictures).
std::vector<std::string> LabelsOf(const Control& c)
{
    std::vector<std::string> labels;
    // The controls that write their descriptor's name: knobs under them, buttons on their
    // picture, spin and tempo fields under them, edit and trigger fields over their lower edge.
    const bool writesName = TagIs(c, "KNOB") || TagIs(c, "BTTN") || TagIs(c, "SPIN") ||
                            TagIs(c, "SBPM") || TagIs(c, "EDIT") || TagIs(c, "TEXT");
    if (writesName) {
        const CIParameter* p = FindParameter(c.group, c.index, c.subIndex);
        const char* name = p != nullptr ? p->GetName(0) : "";
        if (name[0] == '\n')
            ++name; // a line label: the text after the line feed
        if (*name)
            labels.emplace_back(name);
    }
    if (c.caption != nullptr && *c.caption)
        labels.emplace_back(c.caption);
    return labels;
}

std::string Folded(const std::string& text)
{
    std::string folded;
    for (char ch : text)
        if (ch != ' ')
            folded += char(std::tolower(static_cast<unsigned char>(ch)));
    return folded;
}

std::string Describe(const Control& c)
{
    return std::string(c.tag, 4) + " " + std::to_string(c.group) + "/" + std::to_string(c.index) +
           "/" + std::to_string(c.subIndex) + " at " + std::to_string(c.x) + "," +
           std::to_string(c.y);
}

class OwnLayoutLabels : public ::testing::Test
{
protected:
    void SetUp() override { BuildParameterTable(); }
    const Layout mLayout = BuildLayout();
};

TEST_F(OwnLayoutLabels, EveryControlHasExactlyOneLabel)
{
    // A control with no label leaves the musician guessing; one with two (a caption baked into
    // a button's picture and the name the button writes over it) shows both on top of each other.
    int labelled = 0;
    for (const Control& c : mLayout.controls) {
        if (SpeaksForItself(c))
            continue;
        const std::vector<std::string> labels = LabelsOf(c);
        EXPECT_EQ(labels.size(), 1u)
            << Describe(c) << ": "
            << (labels.empty() ? std::string("no label") : labels[0] + " | " + labels.back());
        labelled += labels.empty() ? 0 : 1;
    }
    EXPECT_GT(labelled, 150);
}

TEST_F(OwnLayoutLabels, NoTwoControlsShownTogetherShareALabel)
{
    // Compared without case and spaces ("TEMPO" and "Tempo" read as one), per page of the main
    // view (the controls of every page count on each) and per dialog.
    struct Place
    {
        int32_t page;
        int32_t dialog;
        bool operator<(const Place& o) const
        {
            return page != o.page ? page < o.page : dialog < o.dialog;
        }
    };
    std::map<Place, std::map<std::string, std::string>> seen;
    for (const Control& c : mLayout.controls) {
        if (SpeaksForItself(c))
            continue;
        for (const std::string& label : LabelsOf(c))
            for (int32_t page = 0; page < 3; ++page) {
                // A dialog's controls are one place, whichever page it opens over.
                if (c.dialogId == 0 ? !(c.pageMask & (1u << page)) : page != 0)
                    continue;
                const Place place{c.dialogId == 0 ? page : -1, c.dialogId};
                auto [it, fresh] = seen[place].emplace(Folded(label), Describe(c));
                EXPECT_TRUE(fresh)
                    << "\"" << label << "\" on " << Describe(c) << " and " << it->second;
            }
    }
}

} // namespace
