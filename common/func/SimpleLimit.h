// Stereo look-ahead peak limiter on the engine's master pair.
// Minimal stand-in: passes the signal through until the limiter itself lands.
#pragma once

class SimpleLimit
{
public:
    SimpleLimit() = default;
    virtual ~SimpleLimit() = default;

    virtual void setThresh(double /*dB*/) {}
    virtual void initRuntime() {}
    // One sample on the master pair, in place.
    void process(float& /*left*/, float& /*right*/) {}
};
