// vdlmread: the station's reader program for encoded-video recordings (see readerprogram.h).
#include <csignal>

extern "C" {
#include <libavutil/log.h>
}

#include "reader/readerprogram.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    av_log_set_level(AV_LOG_ERROR);
    return vdl::reader::RunReaderProgram(argc, argv);
}
