// Chunked series and the three linked orders of the own partial tracker's tracks.
#include "engine/PartialList.h"

#include <new>

CPartialList::~CPartialList()
{
    if (m_head == nullptr || m_head == this)
        Reset();
    else
        FreeSeries();
}

void CPartialList::FreeSeries()
{
    for (auto& series : m_chunks)
        for (float*& chunk : series) {
            delete[] chunk;
            chunk = nullptr;
        }
}

void CPartialList::Reset()
{
    CPartialList* t = m_nextNew;
    while (t != nullptr) {
        CPartialList* next = t->m_nextNew;
        delete t;
        t = next;
    }
    m_nextFreq = m_prevFreq = m_nextAmp = m_prevAmp = m_nextNew = m_prevNew = nullptr;
    FreeSeries();
    m_head = this;
    m_frame = 0;
    m_outOfMemory = false;
}

int CPartialList::TrackCount() const
{
    int n = 0;
    for (const CPartialList* t = m_nextNew; t != nullptr; t = t->m_nextNew)
        ++n;
    return n;
}

bool CPartialList::Has(int frame) const
{
    return Read(kFreq, frame) > 0.0f;
}

float CPartialList::Read(int series, int frame) const
{
    if (series < 0 || series > 2 || frame < 0 || frame >= kMaxFrames)
        return series == kPan ? 0.5f : 0.0f;
    const float* chunk = m_chunks[series][frame / kChunkSize];
    if (chunk == nullptr)
        return series == kPan ? 0.5f : 0.0f;
    return chunk[frame % kChunkSize];
}

void CPartialList::Write(int series, int frame, float value)
{
    CPartialList* head = m_head != nullptr ? m_head : this;
    if (series < 0 || series > 2 || frame < 0 || frame >= kMaxFrames || head->m_outOfMemory)
        return;
    float*& chunk = m_chunks[series][frame / kChunkSize];
    if (chunk == nullptr) {
        chunk = new (std::nothrow) float[kChunkSize]();
        if (chunk == nullptr) {
            head->m_outOfMemory = true;
            return;
        }
        // Pan chunks read 0.5 where nothing was written.
        if (series == kPan)
            for (int i = 0; i < kChunkSize; ++i)
                chunk[i] = 0.5f;
    }
    chunk[frame % kChunkSize] = value;
}

void CPartialList::AddPoint(float freq, float amp, float pan, bool isMatched)
{
    CPartialList* head = m_head != nullptr ? m_head : this;
    if (head->m_outOfMemory)
        return;
    const int frame = head->m_frame;
    Write(kFreq, frame, freq);
    Write(kAmp, frame, amp);
    Write(kPan, frame, pan);
    lastFreq = freq;
    lastAmp = amp;
    lastPan = pan;
    if (amp > maxAmp)
        maxAmp = amp;
    if (firstFrame < 0)
        firstFrame = frame;
    lastFrame = frame;
    if (isMatched) {
        ++matched;
        misses = 0;
    } else {
        ++unmatched;
        ++misses;
    }
}

CPartialList* CPartialList::NewTrack(float freq, float amp, float pan)
{
    if (m_outOfMemory)
        return nullptr;
    CPartialList* t = new (std::nothrow) CPartialList;
    if (t == nullptr) {
        m_outOfMemory = true;
        return nullptr;
    }
    t->m_head = this;
    t->m_createFreq = freq;
    t->m_createAmp = amp;

    // Frequency order, ascending.
    CPartialList* prev = this;
    while (prev->m_nextFreq != nullptr && prev->m_nextFreq->m_createFreq <= freq)
        prev = prev->m_nextFreq;
    t->m_nextFreq = prev->m_nextFreq;
    t->m_prevFreq = prev;
    if (prev->m_nextFreq != nullptr)
        prev->m_nextFreq->m_prevFreq = t;
    prev->m_nextFreq = t;

    // Amplitude order, descending.
    prev = this;
    while (prev->m_nextAmp != nullptr && prev->m_nextAmp->m_createAmp >= amp)
        prev = prev->m_nextAmp;
    t->m_nextAmp = prev->m_nextAmp;
    t->m_prevAmp = prev;
    if (prev->m_nextAmp != nullptr)
        prev->m_nextAmp->m_prevAmp = t;
    prev->m_nextAmp = t;

    // Creation order: appended (the head's previous link holds the last track).
    prev = m_prevNew != nullptr ? m_prevNew : this;
    t->m_prevNew = prev;
    prev->m_nextNew = t;
    m_prevNew = t;

    t->AddPoint(freq, amp, pan, true);
    return t;
}

void CPartialList::Delete(CPartialList* t)
{
    if (t == nullptr || t == this || t->m_head != this)
        return;
    t->m_prevFreq->m_nextFreq = t->m_nextFreq;
    if (t->m_nextFreq != nullptr)
        t->m_nextFreq->m_prevFreq = t->m_prevFreq;
    t->m_prevAmp->m_nextAmp = t->m_nextAmp;
    if (t->m_nextAmp != nullptr)
        t->m_nextAmp->m_prevAmp = t->m_prevAmp;
    t->m_prevNew->m_nextNew = t->m_nextNew;
    if (t->m_nextNew != nullptr)
        t->m_nextNew->m_prevNew = t->m_prevNew;
    else
        m_prevNew = (t->m_prevNew == this) ? nullptr : t->m_prevNew;
    delete t;
}
