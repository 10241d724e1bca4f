#pragma once

// Placeholder until the audio layer lands: the game is silent.
class Music final {};
