#pragma once

// What the audio layer's fallible operations return. The game ignores these (failed music
// only leaves it silent); they exist so that tests and a future caller can tell why.
enum AudioResult : int {
    AUDIO_OK = 0,
    AUDIO_INVALID_PARAMETER,
    AUDIO_FILE_NOT_FOUND,
    AUDIO_FILE_LOAD_FAILED,
    AUDIO_DEVICE_FAILED,
};
