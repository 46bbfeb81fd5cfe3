#pragma once

#include <QString>

#include <mutex>
#include <ostream>

// One line per request on a stream (stdout for the program), each line starting with the time.
class TRequestLog {
public:
    explicit TRequestLog(std::ostream &out);
    void write(const QString &line);

private:
    std::mutex mutex_;
    std::ostream &out_;
};
