/* The one translation unit that compiles the stb_vorbis decoder; everything else includes
   its declarations only. */
#include <stb_vorbis.h>
