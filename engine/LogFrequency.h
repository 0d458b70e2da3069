// The engine's units of pitch and level: log-frequency and level as decibels / 100.
#pragma once

// Log-frequency unit: log2(f * 131072 / 44100) / 16, so one octave is 1/16 and one semitone
// 1/192. Frequencies at or below 0 Hz give exactly -10.
double HzToLogFreq(double hz);
// The frequency in Hz whose log-frequency is a + HzToLogFreq(b).
double ShiftedFrequency(double a, double b);

// Pitch of A4 (440 Hz) and one semitone in the log-frequency unit, as the engine stores them.
constexpr double kLogFreqA4 = 0.64705709;
constexpr double kLogFreqSemitone = 0.00520833;
// 44100 / 131072: the frequency whose log-frequency is 0.
constexpr double kLogFreqBaseHz = 0.336456298828125;

// Level unit: decibels / 100; an amplitude at or below 0 is -1 (silence, -100 dB).
float AmplitudeToLevel(double amplitude);
