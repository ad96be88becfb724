// Where rendered stereo blocks go: a file writer, or a collector in memory.
#pragma once

#include <vector>

class CStereoOutput {
public:
    virtual ~CStereoOutput() = default;
    virtual void Write(const double* left, const double* right, int frames) = 0;
};

// Keeps every frame; for tests and for tools that analyse a render.
class CStereoCollector : public CStereoOutput {
public:
    void Write(const double* left, const double* right, int frames) override {
        this->left.insert(this->left.end(), left, left + frames);
        this->right.insert(this->right.end(), right, right + frames);
    }
    std::vector<double> left;
    std::vector<double> right;
};
