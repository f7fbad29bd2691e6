// Lines of a call of every kind of event that the log scanner tells apart, for
// the random logs of the scanner's tests.
#pragma once

#include <string>
#include <vector>

namespace korvalt {

inline const std::vector<std::string> kEventLines = {"12:01 FILE.ZIP downloaded",
                                                     "12:01 Opened DOOR #1",
                                                     "12:02 Tomcat upload successful",
                                                     "12:02 Tomcat download UNSUCCESSFUL",
                                                     "12:03 Paged sysop",
                                                     "12:03 A.TXT UPLOADED",
                                                     "12:04 1 line message left",
                                                     "12:05 New user",
                                                     "12:05 Schedule Event",
                                                     "12:06 Read mail",
                                                     "12:09 Signed off NORMALLY",
                                                     "12:09 DROPPING CARRIER",
                                                     "12:09 EXCEEDED their Time",
                                                     "12:09 for NO ACTIVITY."};

}  // namespace korvalt
