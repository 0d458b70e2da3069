// Out ports: each writes into the circular buffer of its writing region.
#pragma once

#include "odsp/InPort.h"

namespace ODSP {

template <class T> class OutPort : public OutPortBase
{
public:
    OutPort(const std::string& name, Processing* owner) : OutPortBase(name, owner) { }
    ~OutPort() override { DisconnectFromAll(); }

    // An in port of T reads from this port; a publisher of T connects each port it publishes.
    // No duplicate test: a port connected twice is listed twice.
    void ConnectToIn(InPortBase& in) override
    {
        if (auto* port = dynamic_cast<InPort<T>*>(&in)) {
            mConnections.push_back(port);
            mRegion.LinkReader(port->GetRegion());
            port->SetAttachedOutPort(this);
        } else if (auto* publisher = dynamic_cast<InPortPublisher<T>*>(&in)) {
            mConnections.push_back(publisher);
            for (InPort<T>* inner : publisher->GetPublished()) {
                mRegion.LinkReader(inner->GetRegion());
                inner->SetAttachedOutPort(this);
            }
            publisher->SetAttachedOutPort(this);
        }
    }

    void DisconnectFromIn(InPortBase& in) override
    {
        if (auto* port = dynamic_cast<InPort<T>*>(&in)) {
            if (IsConnectedTo(in)) {
                RemoveAll(mConnections, &in);
            } else {
                InPortPublisher<T>* owner = nullptr;
                for (InPortBase* c : mConnections) {
                    auto* publisher = dynamic_cast<InPortPublisher<T>*>(c);
                    if (publisher && publisher->Publishes(port)) {
                        owner = publisher;
                        break;
                    }
                }
                if (!owner)
                    return; // found in neither place: left as it is
                owner->Unpublish(port);
            }
            port->Detach();
        } else if (auto* publisher = dynamic_cast<InPortPublisher<T>*>(&in)) {
            RemoveAll(mConnections, &in);
            for (InPort<T>* inner : publisher->GetPublished())
                if (inner->GetAttachedOutPort())
                    inner->Detach();
        }
    }

    void DisconnectFromAll() override
    {
        const std::vector<InPortBase*> connections = mConnections;
        for (InPortBase* in : connections)
            in->Detach();
        mConnections.clear();
    }

    bool IsConnectableTo(const InPortBase& in) const override
    {
        return dynamic_cast<const InPort<T>*>(&in) || dynamic_cast<const InPortPublisher<T>*>(&in);
    }
    bool CanProduce() const override { return mRegion.CanWrite(); }
    TSize GetSize() const override { return mRegion.GetSize(); }
    void SetSize(TSize size) override { mRegion.SetSize(size); }
    TSize GetHop() const override { return mRegion.GetHop(); }
    void SetHop(TSize hop) override { mRegion.SetHop(hop); }

    void CenterReaders() override
    {
        TSize m = 0;
        for (const ReadingRegion<T>* r : mRegion.Readers())
            m = std::max(m, r->GetSize());
        const TSize half = m / 2;
        mRegion.SetPos(0);
        mRegion.SetBeginIndex(0);
        const TSize size = mRegion.GetSize();
        const TSize hop = mRegion.GetHop();
        mRegion.SetSize(half);
        mRegion.SetHop(half);
        for (TIndex i = 0; i < half; ++i)
            CopyElement(mRegion.Element(i), NewElement<T>());
        for (ReadingRegion<T>* r : mRegion.Readers()) {
            const TSize start = half - r->GetSize() / 2;
            r->SetPos(start);
            r->SetBeginIndex(start);
        }
        Produce();
        mRegion.SetSize(size);
        mRegion.SetHop(hop);
    }

    // Element i of the current window.
    T& GetData(TIndex i = 0) { return mRegion.Element(i); }
    // Moves the window on by its hop after mirroring what was written. Where this port and
    // every reader take one element at a time (the spectra and peak arrays of an analysis), no
    // window reaches past the logical size, so nothing is mirrored: a record's arrays are not
    // copied at every frame.
    void Produce()
    {
        mRegion.SetPos(mRegion.GetPos() + mRegion.GetHop());
        bool single = mRegion.GetSize() <= 1;
        for (const ReadingRegion<T>* r : mRegion.Readers())
            single = single && r->GetSize() <= 1;
        if (single)
            mRegion.Buffer().Advance(mRegion);
        else
            mRegion.Buffer().Commit(mRegion);
    }
    WritingRegion<T>& GetRegion() { return mRegion; }
    const WritingRegion<T>& GetRegion() const { return mRegion; }

private:
    WritingRegion<T> mRegion;
};

// Samples in windows of 512 with hop 512 at 44100 Hz, written through an Audio view.
class AudioOutPort : public OutPort<TData>
{
public:
    AudioOutPort(const std::string& name, Processing* owner) : OutPort<TData>(name, owner)
    {
        SetSize(512);
        SetHop(512);
        mAudio.SetSampleRate(44100);
    }
    Audio& GetAudio();
    void SetSampleRate(TData rate) { mAudio.SetSampleRate(rate); }

private:
    Audio mAudio;
};

// Republishes an inner out port of a composite; every operation forwards to it.
template <class T> class OutPortPublisher : public OutPortBase
{
public:
    OutPortPublisher(const std::string& name, Processing* owner) : OutPortBase(name, owner) { }
    ~OutPortPublisher() override { mInner = nullptr; }

    // Out ports of another element type leave the inner port as it was.
    void PublishOutPort(OutPortBase& port)
    {
        if (auto* typed = dynamic_cast<OutPort<T>*>(&port))
            mInner = typed;
    }
    OutPort<T>* GetInner() const { return mInner; }

    void ConnectToIn(InPortBase& in) override
    {
        if (!mInner)
            return;
        mInner->ConnectToIn(in);
        mConnections.push_back(&in);
    }
    void DisconnectFromIn(InPortBase& in) override
    {
        if (!mInner)
            return;
        mInner->DisconnectFromIn(in);
        RemoveAll(mConnections, &in);
    }
    void DisconnectFromAll() override
    {
        if (mInner)
            mInner->DisconnectFromAll();
        mConnections.clear();
    }
    bool IsConnectedTo(const InPortBase& in) const override
    {
        return mInner && mInner->IsConnectedTo(in);
    }
    bool IsConnectableTo(const InPortBase& in) const override
    {
        return mInner && mInner->IsConnectableTo(in);
    }
    bool CanProduce() const override { return mInner && mInner->CanProduce(); }
    TSize GetSize() const override { return mInner ? mInner->GetSize() : 0; }
    void SetSize(TSize size) override
    {
        if (mInner)
            mInner->SetSize(size);
    }
    TSize GetHop() const override { return mInner ? mInner->GetHop() : 0; }
    void SetHop(TSize hop) override
    {
        if (mInner)
            mInner->SetHop(hop);
    }
    void CenterReaders() override
    {
        if (mInner)
            mInner->CenterReaders();
    }

private:
    OutPort<T>* mInner = nullptr;
};

// Element i of the most recently produced window of an out port (or of a publisher's inner
// port); null for a port of another kind.
template <class T> T* GetLastWrittenData(OutPortBase& port, TIndex i = 0)
{
    if (auto* typed = dynamic_cast<OutPort<T>*>(&port))
        return typed->GetRegion().GetLastWrittenData(i);
    if (auto* publisher = dynamic_cast<OutPortPublisher<T>*>(&port))
        return publisher->GetInner() ? publisher->GetInner()->GetRegion().GetLastWrittenData(i)
                                     : nullptr;
    return nullptr;
}

} // namespace ODSP
