// A device backend for tests: a browser that writes down the addresses it is asked to open.
#pragma once

#include <string>
#include <vector>

#include "platform/Device.h"

namespace rf::test {

class RecordingBrowser : public DeviceBackend {
public:
    explicit RecordingBrowser(std::vector<std::string>* opened) : opened_(opened) {}
    std::string model() const override { return "TestModel"; }
    std::string name() const override { return "test-device"; }
    bool OpenUrl(const std::string& url) override {
        opened_->push_back(url);
        return true;
    }

private:
    std::vector<std::string>* opened_;
};

}  // namespace rf::test
