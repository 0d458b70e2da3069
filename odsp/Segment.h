// An analysed stretch of sound: begin and end time, sampling rate, audio and its frames.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Frame.h"
#include "odsp/List.h"
#include "odsp/ProcessingData.h"

#include <string>

namespace ODSP {

// Beside its attributes a segment knows its parent segment (or none) and counts the frames
// processed. Copies carry both; the frame list of a copy is its own.
class Segment : public ProcessingData
{
    ODSP_DYNAMIC_TYPE_COMMON(Segment, 8, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TTime, BeginTime)
    ODSP_DYN_ATTRIBUTE(1, TTime, EndTime)
    ODSP_DYN_ATTRIBUTE(2, bool, prHoldsData)
    ODSP_DYN_ATTRIBUTE(3, List<Frame>, prFramesArray)
    ODSP_DYN_ATTRIBUTE(4, Audio, Audio)
    ODSP_DYN_ATTRIBUTE(5, List<Segment>, Children)
    ODSP_DYN_ATTRIBUTE(6, TData, SamplingRate)
    ODSP_DYN_ATTRIBUTE(7, std::string, Id)

public:
    Segment(const Segment& source, bool shareData = false, bool deep = true)
        : ProcessingData(source, shareData, deep), mParent(source.mParent),
          mCurrentFrameIndex(source.mCurrentFrameIndex)
    { }
    Segment& operator=(const Segment& source)
    {
        DeepCopyFrom(source);
        mParent = source.mParent;
        mCurrentFrameIndex = source.mCurrentFrameIndex;
        return *this;
    }
    Segment* Clone(bool shareData = false, bool deep = true) const override
    {
        return new Segment(*this, shareData, deep);
    }

    // Appends a copy to the frames this segment holds (or its parent's), then EndTime follows
    // the frame's centre time. With a storage, the copy and its list node are made in it (see
    // List::AppendIn): the storage must outlive the frame.
    void AddFrame(const Frame& frame, RecordStorage* storage = nullptr);
    // Frame i of the first segment up the parent chain that holds data; i is clamped by the
    // list's indexed access.
    Frame& GetFrame(TIndex i);
    TSize GetFrameCount();
    // Index of the last frame whose centre time lies below t; -1 when t is not above the first
    // frame's time or is above the last one's.
    TIndex FindFrame(TTime t);
    // Replaces the frame list by a copy of the given one.
    void SetFramesArray(const List<Frame>& frames) { SetprFramesArray(frames); }

    // This segment's own frames.
    List<Frame>& GetFramesList() { return GetprFramesArray(); }
    Segment* GetParent() const { return mParent; }
    void SetParent(Segment* parent) { mParent = parent; }
    TIndex GetCurrentFrameIndex() const { return mCurrentFrameIndex; }
    void SetCurrentFrameIndex(TIndex index) { mCurrentFrameIndex = index; }

private:
    Segment* HoldingSegment();

    Segment* mParent = nullptr;
    TIndex mCurrentFrameIndex = 0;
};

} // namespace ODSP
