# A Debian package from the install rules: `cpack -G DEB` in a build tree (scripts/package.sh).
# The libraries the programs link decide the dependencies, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morsello)
set(CPACK_PACKAGE_VENDOR Tonesmiths)
set(CPACK_PACKAGE_CONTACT "Tonesmiths <morsello@tonesmiths.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time granular synthesizer")
set(CPACK_PACKAGE_DESCRIPTION
    "Morsello holds one sound, a recording or its built-in test tone, cuts it into short,
enveloped, overlapping grains and mixes them into textures that play live through
PipeWire, PulseAudio, JACK or ALSA and can be recorded to WAV. Twenty-eight sliders,
eight banks of patches, MIDI input, and morsello-render, which plays a scripted session
into a WAV file without a window or a sound card.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tonesmiths.com/morsello/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pipewire-jack | jackd2, alsa-utils")
include(CPack)
