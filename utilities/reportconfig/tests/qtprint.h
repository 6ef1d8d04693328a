// Lets GoogleTest print Qt texts in failure messages.
#ifndef TALLIOCONF_TESTS_QTPRINT_H
#define TALLIOCONF_TESTS_QTPRINT_H

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

#endif
