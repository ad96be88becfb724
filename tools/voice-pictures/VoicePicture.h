// One picture of a voice: its waveform over its spectrogram, with the name, length and peak.
#pragma once

#include <string>
#include <vector>

// Draws the picture and writes it as PNG; false when the file cannot be written.
bool DrawVoicePicture(const std::string& title, const std::vector<double>& samples, int sampleRate,
                      const std::string& pngPath);
