// One part's resynthesis data set.
// Minimal stand-in until the data set itself lands: it holds no data.
#pragma once

class CResynator
{
public:
    CResynator() = default;
    virtual ~CResynator() = default;
};
