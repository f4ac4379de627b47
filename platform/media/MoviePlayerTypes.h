// The movie player's numbers and names as the platform defines them: playback and load states,
// why playback finished, source types, control styles and scaling modes (their values are what
// callers compare and store), and the names of the notifications the player posts with the
// keys of their user info.
#pragma once

namespace MediaPlayer {

enum class MoviePlaybackState : int {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5,
};

// Bits: Unknown is none of them.
enum MovieLoadState : int {
    MovieLoadStateUnknown = 0,
    MovieLoadStatePlayable = 1 << 0,
    MovieLoadStatePlaythroughOK = 1 << 1,
    MovieLoadStateStalled = 1 << 2,
};

enum class MovieFinishReason : int { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieSourceType : int { Unknown = 0, File = 1, Streaming = 2 };
enum class MovieControlStyle : int { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

inline constexpr const char* MoviePlayerPlaybackDidFinishNotification =
    "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* MoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* MoviePlayerLoadStateDidChangeNotification =
    "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* MovieDurationAvailableNotification = "MPMovieDurationAvailableNotification";
inline constexpr const char* MoviePlayerWillEnterFullscreenNotification =
    "MPMoviePlayerWillEnterFullscreenNotification";
inline constexpr const char* MoviePlayerDidEnterFullscreenNotification =
    "MPMoviePlayerDidEnterFullscreenNotification";
inline constexpr const char* MoviePlayerWillExitFullscreenNotification =
    "MPMoviePlayerWillExitFullscreenNotification";
inline constexpr const char* MoviePlayerDidExitFullscreenNotification =
    "MPMoviePlayerDidExitFullscreenNotification";

// The finish notification's user info: the MovieFinishReason as a number, and on a playback
// error the error under "error".
inline constexpr const char* MoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr const char* MoviePlayerPlaybackErrorUserInfoKey = "error";

// What inline video inside a web view posts when it enters or leaves full screen.
inline constexpr const char* InlineMoviePlayerDidEnterFullscreenNotification =
    "UIMoviePlayerControllerDidEnterFullscreenNotification";
inline constexpr const char* InlineMoviePlayerDidExitFullscreenNotification =
    "UIMoviePlayerControllerDidExitFullscreenNotification";

inline constexpr const char* MediaPlayerErrorDomain = "MediaPlayerErrorDomain";
// A movie that cannot be opened: missing, unreadable, not an MP4 file, or refused by its server.
inline constexpr int MovieErrorCannotOpen = 1;

} // namespace MediaPlayer
