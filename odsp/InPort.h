// In ports: each reads its own window of the buffer of the out port feeding it.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Port.h"
#include "odsp/Region.h"

#include <vector>

namespace ODSP {

template <class T> class InPort : public InPortBase
{
public:
    InPort(const std::string& name, Processing* owner) : InPortBase(name, owner) { }
    // Leaves the out port that feeds it, then its region leaves the producer.
    ~InPort() override
    {
        if (OutPortBase* out = GetAttachedOutPort())
            out->DisconnectFromIn(*this);
    }

    // True once the producer has written this window's last element.
    bool CanConsume() const override
    {
        const WritingRegion<T>* producer = mRegion.GetProducer();
        return producer && producer->GetPos() >= mRegion.GetPos() + mRegion.GetSize();
    }
    TSize GetSize() const override { return mRegion.GetSize(); }
    void SetSize(TSize size) override { mRegion.SetSize(size); }
    TSize GetHop() const override { return mRegion.GetHop(); }
    void SetHop(TSize hop) override { mRegion.SetHop(hop); }
    void Detach() override
    {
        if (WritingRegion<T>* producer = mRegion.GetProducer())
            producer->RemoveReader(mRegion);
        SetAttachedOutPort(nullptr);
    }

    // Element i of the current window (connected ports only).
    T& GetData(TIndex i = 0) { return mRegion.Element(i); }
    // Moves the window on by its hop.
    void Consume()
    {
        mRegion.SetPos(mRegion.GetPos() + mRegion.GetHop());
        if (PhantomBuffer<T>* buffer = mRegion.GetBuffer())
            buffer->Advance(mRegion);
    }
    ReadingRegion<T>& GetRegion() { return mRegion; }
    const ReadingRegion<T>& GetRegion() const { return mRegion; }

private:
    ReadingRegion<T> mRegion;
};

// Samples in windows of 512 with hop 512, read through an Audio view.
class AudioInPort : public InPort<TData>
{
public:
    AudioInPort(const std::string& name, Processing* owner) : InPort<TData>(name, owner)
    {
        SetSize(512);
        SetHop(512);
    }
    // The Audio record viewing the current window (not owned: never freed or resized).
    Audio& GetAudio();
    void SetSampleRate(TData rate) { mAudio.SetSampleRate(rate); }

private:
    Audio mAudio;
};

// Stands for inner in ports of a composite: connecting to it connects to all of them.
template <class T> class InPortPublisher : public InPortBase
{
public:
    InPortPublisher(const std::string& name, Processing* owner) : InPortBase(name, owner) { }
    ~InPortPublisher() override
    {
        if (OutPortBase* out = GetAttachedOutPort())
            out->DisconnectFromIn(*this);
    }

    // In ports of another element type are ignored.
    void PublishPort(InPortBase& port)
    {
        if (auto* typed = dynamic_cast<InPort<T>*>(&port))
            mPublished.push_back(typed);
    }
    bool Publishes(const InPortBase* port) const override
    {
        return std::find(mPublished.begin(), mPublished.end(), port) != mPublished.end();
    }
    void Unpublish(InPortBase* port) { RemoveAll(mPublished, port); }
    const std::vector<InPort<T>*>& GetPublished() const { return mPublished; }

    bool CanConsume() const override
    {
        for (const InPort<T>* p : mPublished)
            if (!p->CanConsume())
                return false;
        return true;
    }
    TSize GetSize() const override { return 0; }
    void SetSize(TSize) override { }
    TSize GetHop() const override { return 0; }
    void SetHop(TSize) override { }
    void Detach() override
    {
        SetAttachedOutPort(nullptr);
        for (InPort<T>* p : mPublished)
            p->Detach();
    }

private:
    std::vector<InPort<T>*> mPublished;
};

using AudioInPortPublisher = InPortPublisher<TData>;

} // namespace ODSP
