// Audio views of the sample ports.
#include "odsp/OutPort.h"

namespace ODSP {

namespace {

// Points the record's buffer at the window without owning it; an empty window without
// storage is an ordinary empty array.
void ViewWindow(Audio& audio, TData* data, TSize size)
{
    DataArray& buffer = audio.GetBuffer();
    if (!data && size == 0) {
        buffer.SetView(nullptr, 0);
        buffer.SetStep(1);
        return;
    }
    buffer.SetView(data, size);
}

} // namespace

Audio& AudioInPort::GetAudio()
{
    ReadingRegion<TData>& r = GetRegion();
    ViewWindow(mAudio, r.GetBuffer() ? r.GetBuffer()->Data(r.GetBeginIndex()) : nullptr,
               r.GetBuffer() ? r.GetSize() : 0);
    return mAudio;
}

Audio& AudioOutPort::GetAudio()
{
    WritingRegion<TData>& r = GetRegion();
    ViewWindow(mAudio, r.Buffer().Data(r.GetBeginIndex()), r.GetSize());
    return mAudio;
}

} // namespace ODSP
