// Reference entries of the shipped band-limited step, against which a generated table is judged.
#pragma once

struct TellingEntry {
    int entry;
    double value;
};

inline constexpr TellingEntry kTellingEntries[] = {
    {0, 7.228429313234568e-07},
    {191, -0.0006827751760304806},
    {512, 0.05132086361278927},
    {768, 0.4482076372051983},
    {788, 0.5018993823096137},
    {1024, 1.1291055493863928},
    {1123, 1.2140223741583498},
    {1536, 0.8941910107006945},
    {2048, 0.9207666618588606},
    {4096, 0.9990284584278025},
    {8192, 0.9980870937024752},
    {16383, 0.999999195712524},
    {16384, 1.0},
};
