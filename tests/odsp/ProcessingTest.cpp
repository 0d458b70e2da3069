// Processing life cycle, composites, the top level, controls and the factory.
#include "odsp/Err.h"
#include "odsp/OutControl.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/ProcessingFactory.h"
#include "odsp/TopLevelProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ODSP;

// A processing whose configure and start results are set by the test; it logs its calls.
class Scripted : public Processing
{
public:
    // Each outcome is what Act does when the hook runs. Succeed returns true and Fail returns
    // false. ThrowProcessingError throws ErrProcessingObj("x", nullptr), which Configure and Start
    // catch and turn into status text. ThrowOtherErr throws a plain Err, which the tests expect to
    // escape Configure and a composite's Start.
    enum Outcome
    {
        Succeed,
        Fail,
        ThrowProcessingError,
        ThrowOtherErr
    };
    // The name appears only in log entries such as "start A". With a null log nothing is recorded,
    // and the outcomes still apply.
    explicit Scripted(std::string name = "", std::vector<std::string>* log = nullptr)
        : mName(name), mLog(log)
    { }
    const char* GetClassName() const override { return "Scripted"; }
    bool Do() override { return true; }
    // Hands back a default-constructed TopLevelProcessingConfig member, so the processing always
    // has some config to report.
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // These public outcomes are read each time the hook runs, so a test can change them between
    // calls on the same object.
    Outcome configure = Succeed;
    Outcome start = Succeed;
    // Counts every entry into ConcreteStart, including those that fail or throw. A zero therefore
    // proves that Start never reached the hook.
    int concreteStarts = 0;

protected:
    // Ignores the config it is given; only the scripted outcome decides the result.
    bool ConcreteConfigure(const ProcessingConfig&) override { return Act(configure, "configure"); }
    bool ConcreteStart() override
    {
        ++concreteStarts;
        return Act(start, "start");
    }
    // Stopping always succeeds and logs "stop <name>". FailedChildStopsThoseBefore uses this to
    // read the order in which a composite stops its children.
    bool ConcreteStop() override
    {
        if (mLog)
            mLog->push_back("stop " + mName);
        return true;
    }

private:
    // The log entry is pushed before the switch, so a throwing outcome is still recorded. The
    // expected log in the ThrowOtherErr case relies on "start B" being there.
    bool Act(Outcome o, const std::string& what)
    {
        if (mLog)
            mLog->push_back(what + " " + mName);
        switch (o) {
        case Succeed: return true;
        case Fail: return false;
        case ThrowProcessingError: throw ErrProcessingObj("x", nullptr);
        case ThrowOtherErr: throw Err("plain");
        }
        // Reached only for a value outside the four enumerators.
        return false;
    }
    std::string mName;
    std::vector<std::string>* mLog;
    TopLevelProcessingConfig mConfig;
};

// A composite whose own configure always succeeds and whose Do does nothing. Starting and stopping
// its children is left to ProcessingComposite.
class Group : public ProcessingComposite
{
public:
    const char* GetClassName() const override { return "Group"; }
    bool Do() override { return true; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

protected:
    bool ConcreteConfigure(const ProcessingConfig&) override { return true; }

private:
    TopLevelProcessingConfig mConfig;
};

// Uses count == 1 rather than find, so a processing listed twice at the top level fails the check
// just as an absent one does.
bool ListedAtTopLevel(Processing* p)
{
    const auto& children = TopLevelProcessing::Instance().GetChildren();
    return std::count(children.begin(), children.end(), p) == 1;
}

// The cases run in order on one object. The final Succeed row shows that a success replaces the
// text left by the earlier failures instead of appending to it.
TEST(Processing, ConfigureOutcomesAndStatusTexts)
{
    // Each configure outcome leaves the exact state and status text.
    struct Case
    {
        Scripted::Outcome outcome;
        bool result;
        Processing::ExecState state;
        const char* status;
    } cases[] = {
        {Scripted::Fail, false, Processing::Unconfigured, " Configuration failed."},
        {Scripted::ThrowProcessingError, false, Processing::Unconfigured,
         "Exception thrown during ConcreteConfigure:\nProcessing Error: x\nConfiguration failed."},
        {Scripted::Succeed, true, Processing::Ready, "Ready to be started"},
    };
    Scripted p;
    for (const Case& c : cases) { // in order: success after failures replaces the status
        p.configure = c.outcome;
        EXPECT_EQ(p.Configure(TopLevelProcessingConfig()), c.result);
        EXPECT_EQ(p.GetExecState(), c.state);
        EXPECT_EQ(p.GetStatus(), c.status);
    }
    // An Err that is not a processing error is not caught by Configure and reaches the caller.
    p.configure = Scripted::ThrowOtherErr;
    EXPECT_THROW(p.Configure(TopLevelProcessingConfig()), Err);
}

TEST(Processing, StartAndStop)
{
    // Start runs a ready processing; an unconfigured one only gets a status text and is not
    // started; Stop makes a processing ready whatever its state.
    Scripted p;
    // Start on a never-configured object writes the "not ready" text and leaves the state
    // Unconfigured.
    p.Start();
    EXPECT_EQ(p.GetStatus(), "Scripted::Start() Object not ready");
    EXPECT_EQ(p.concreteStarts, 0);
    EXPECT_EQ(p.GetExecState(), Processing::Unconfigured);

    p.configure = Scripted::Fail;
    p.Configure(TopLevelProcessingConfig());
    p.Start();
    EXPECT_EQ(p.concreteStarts, 0);
    // Start appends to the status, with no separator, after the failed configure's text.
    EXPECT_EQ(p.GetStatus(), " Configuration failed.Scripted::Start() Object not ready");

    p.configure = Scripted::Succeed;
    p.Configure(TopLevelProcessingConfig());
    p.Start();
    EXPECT_EQ(p.GetExecState(), Processing::Running);
    // A successful Start keeps the text the successful configure set.
    EXPECT_EQ(p.GetStatus(), "Ready to be started");
    p.Stop();
    EXPECT_EQ(p.GetExecState(), Processing::Ready);

    // A ProcessingError thrown by ConcreteStart leaves the object Ready. Its message is appended
    // after a fixed "failed to start" line.
    p.start = Scripted::ThrowProcessingError;
    p.Start();
    EXPECT_EQ(p.GetExecState(), Processing::Ready);
    EXPECT_EQ(p.GetStatus(),
              "Ready to be startedStart(): Object failed to start properly.\nProcessing Error: x");

    Scripted q;
    // Stop works even on a never-configured object and leaves it Ready.
    q.Stop();
    EXPECT_EQ(q.GetExecState(), Processing::Ready);
}

TEST(ProcessingComposite, FailedChildStopsThoseBefore)
{
    // A, B, C where B fails: A started, B tried, A stopped, C untouched; the composite stays
    // ready with the error naming it.
    std::vector<std::string> log;
    Group g;
    Scripted a("A", &log), b("B", &log), c("C", &log);
    // Each child is configured on its own before the group, so all three are ready when the group
    // starts.
    for (Scripted* s : {&a, &b, &c}) {
        s->SetParent(&g);
        s->Configure(TopLevelProcessingConfig());
    }
    b.start = Scripted::Fail;
    g.Configure(TopLevelProcessingConfig());
    log.clear();
    g.Start();
    // Children start in the order they were parented. B's failure stops only the children already
    // started (A), and C is never tried.
    EXPECT_EQ(log, (std::vector<std::string>{"start A", "start B", "stop A"}));
    EXPECT_EQ(c.concreteStarts, 0);
    EXPECT_EQ(g.GetExecState(), Processing::Ready);
    // The composite adds its own error naming itself (Group) below the generic start-failure line.
    EXPECT_EQ(g.GetStatus(),
              "Ready to be startedStart(): Object failed to start properly.\n"
              "Error in processing object Group: \nConcreteStart(): Child failed to start");

    // A plain Err from a child still makes the composite stop A first, and only then leaves Start.
    b.start = Scripted::ThrowOtherErr;
    log.clear();
    try {
        g.Start();
        ADD_FAILURE();
    } catch (const Err& e) {
        EXPECT_STREQ(e.what(), "plain");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start A", "start B", "stop A"}));

    b.start = Scripted::Succeed;
    log.clear();
    g.Start();
    EXPECT_EQ(g.GetExecState(), Processing::Running);
    g.Stop();
    // A successful Start followed by Stop shows that children stop in the same order they started,
    // not in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"start A", "start B", "start C", "stop A", "stop B",
                                             "stop C"}));
}

TEST(ProcessingComposite, ParentsAndTopLevel)
{
    // Configuring lists a parentless processing once at the top level; a parent takes it
    // away; destruction leaves the parent's list, and a composite dying first leaves no
    // dangling parent.
    auto p = std::make_unique<Scripted>();
    p->Configure(TopLevelProcessingConfig());
    // Configuring twice must not list the processing twice at the top level; ListedAtTopLevel
    // checks for exactly one entry.
    p->Configure(TopLevelProcessingConfig());
    EXPECT_TRUE(ListedAtTopLevel(p.get()));
    EXPECT_EQ(p->GetParent(), &TopLevelProcessing::Instance());

    Group g;
    // Giving it a parent removes it from the top-level list.
    p->SetParent(&g);
    EXPECT_FALSE(ListedAtTopLevel(p.get()));
    EXPECT_EQ(g.GetChildren().size(), 1u);
    // Setting the same parent again does not add a second child entry.
    p->SetParent(&g);
    EXPECT_EQ(g.GetChildren().size(), 1u);
    // Destroying the child removes it from the group's list.
    p.reset();
    EXPECT_TRUE(g.GetChildren().empty());

    auto orphan = std::make_unique<Scripted>();
    {
        Group shortLived;
        orphan->SetParent(&shortLived);
    }
    // The composite's destruction clears the child's parent pointer, so the later reset does not
    // touch freed memory.
    EXPECT_EQ(orphan->GetParent(), nullptr);
    orphan.reset(); // must not touch the destroyed composite

    EXPECT_EQ(TopLevelProcessing::Instance().GetExecState(), Processing::Ready);
    // The top-level processing's Do reports false.
    EXPECT_FALSE(TopLevelProcessing::Instance().Do());
    EXPECT_STREQ(TopLevelProcessing::Instance().GetConfig().GetClassName(),
                 "TopLevelProcessingConfig");
}

TEST(Controls, SendInLinkOrderAndFindByName)
{
    // Out controls send to each link in order and answer the last result; registries find
    // published controls by exact name.
    Scripted owner;
    std::vector<std::pair<int, float>> seen;
    // Recorder derives from Scripted so it can own in controls. OnValue returns id * 10, so the
    // control made with id 7 answers 70.
    struct Recorder : Scripted
    {
        std::vector<std::pair<int, float>>* seen = nullptr;
        int OnValue(int id, TData v)
        {
            seen->push_back({id, v});
            return id * 10;
        }
    } recorder;
    recorder.seen = &seen;
    InControl a("Fund Freq Value", &owner);
    // The false third argument keeps this control out of the owner's registry, so looking it up by
    // name at 695 gives nullptr.
    InControl hidden("Hidden", &owner, false);
    InControlTmpl<Recorder> b(7, "B", &recorder, &Recorder::OnValue);
    OutControl out("Out", &owner);

    // With no links SendControl returns 0 and no control changes.
    EXPECT_EQ(out.SendControl(1.0f), 0);
    EXPECT_EQ(a.GetLastValue(), 0.0f);

    out.AddLink(&a);
    out.AddLink(&b);
    // Sends go to a, then b. The answer is the last link's result, 7 * 10 = 70.
    EXPECT_EQ(out.SendControl(220.5f), 70);
    EXPECT_EQ(a.GetLastValue(), 220.5f);
    EXPECT_EQ(b.GetLastValue(), 220.5f);
    EXPECT_EQ(seen, (std::vector<std::pair<int, float>>{{7, 220.5f}}));
    // a is linked a second time and is now last. The result comes from the plain control, which
    // answers 0.
    out.AddLink(&a);
    EXPECT_EQ(out.SendControl(3.0f), 0); // plain in control answers last

    EXPECT_EQ(owner.GetInControls().Get("Fund Freq Value"), &a);
    // Lookup needs the exact name; a prefix of it is not found.
    EXPECT_EQ(owner.GetInControls().Get("Fund Freq Valu"), nullptr);
    EXPECT_EQ(owner.GetInControls().Get("Hidden"), nullptr);
    EXPECT_EQ(owner.GetOutControls().Get("Out"), &out);
    EXPECT_EQ(recorder.GetInControls().Get("B"), &b);
}

// Each creator returns a new Scripted that the caller owns; Create passes that object on.
Processing* MakeFirst()
{
    return new Scripted("first");
}
Processing* MakeSecond()
{
    return new Scripted("second");
}

TEST(ProcessingFactory, KeepsFirstRegistration)
{
    // A second registration of an identifier is refused and the first creator stays.
    ProcessingFactory& f = ProcessingFactory::Instance();
    EXPECT_TRUE(f.TryAddCreator("TestOnlyScripted", &MakeFirst));
    // TryAddCreator reports a duplicate identifier as false. AddCreator on the next line is not
    // expected to throw, and the first creator is kept.
    EXPECT_FALSE(f.TryAddCreator("TestOnlyScripted", &MakeSecond));
    f.AddCreator("TestOnlyScripted", &MakeSecond);
    std::unique_ptr<Processing> p(f.Create("TestOnlyScripted"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), "Scripted");
    // An unknown identifier yields nullptr.
    EXPECT_EQ(f.Create("NoSuchProcessing"), nullptr);
    // Constructing a FactoryRegistrator registers Scripted under the identifier, so Create
    // succeeds straight away.
    FactoryRegistrator<Scripted> registrator("TestOnlyScripted2");
    std::unique_ptr<Processing> q(f.Create("TestOnlyScripted2"));
    EXPECT_NE(q, nullptr);
}

} // namespace
