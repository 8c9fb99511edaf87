// The music library's flat interface: 21 functions over small integer handles (1 to 63; 0 is
// "no handle" and every failure). A handle names an input or output file, an HTTP download,
// an MPEG audio decoder reading another handle, or a wave-out player. A handle redirected into
// a player is pumped into it by a periodic timer once redirection is enabled.
//
// Every function but alInitLibrary, alDescribePlayerDevice and alDisableRedirection holds the
// library's one re-entrant lock for its whole body, as does each pass of the pump.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Once; a no-op while initialised.
void alInitLibrary(void);
// Stops the pump (waiting for a running pass), closes every handle still open, each after the
// handles that link to it.
void alEndLibrary(void);

// New handles, or 0.
int alOpenInputFile(const char* path);
int alOpenOutputFile(const char* path);
int alOpenHttpFile(const char* url, const char* proxy);
// Decodes an input file or HTTP handle to 16-bit interleaved stereo.
int alOpenDecoder(int source);
// Probes the first MPEG audio frame header of an input file or HTTP handle: 1 found, 0 not.
// Layer 0..2 for Layers I..III; version 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5; rate in Hz; stereo 1
// unless mono; bitrate in bits per second. Null outputs are skipped.
int alGetMPXHeader(int handle, int* layer, int* version, int* samplerate, int* stereo, int* bitrate);
// Name of a wave-out device (-1 the default) copied into the buffer; its length, or 0.
int alDescribePlayerDevice(int device, char* buffer, int length);
// A player of 16-bit PCM with blocks of 1,024 samples per channel, enough of them for
// `seconds` of sound; 0 when the rate or the time is out of range or the device does not open.
int alOpenPlayer(int device, int samplerate, int stereo, float seconds);
// Releases one reference: 1, or 0 for an invalid handle.
int alClose(int handle);
// Bytes moved; 0 for an invalid handle.
int alRead(int handle, void* buffer, int length);
int alWrite(int handle, const void* buffer, int length);

// Starts the pump every `period` seconds: 1 when it started, 0 when not initialised, already
// running, or the period or the timer failed.
int alEnableRedirection(float period);
void alDisableRedirection(void);
// Redirects `source` into `target` (0 clears): 1 or 0. A target that would lead back to the
// source is refused.
int alSetRedirection(int source, int target);
int alGetRedirection(int source);

// For decoder handles: 1 done, 0 not a decoder (or a gain or time that is not finite).
int alDecSetVolume(int decoder, float gain);
int alDecSeekAbs(int decoder, float seconds);
int alDecSeekRel(int decoder, float seconds);
// Seconds decoded so far, and the length in seconds (0 when not known or not a decoder).
float alDecGetPos(int decoder);
float alDecGetLen(int decoder);

#ifdef __cplusplus
}
#endif
