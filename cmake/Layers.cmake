# The layers of src/ and cloud/, lowest first. Each line names a folder and
# the folders whose headers its files may include, its own among them; the
# files directly in src/ (main.cpp) belong to app. sync and records are
# siblings and include neither each other; the platform's UI part is for
# records and app only; the cloud stand-in takes only tables and platform
# from the client.
#
# This is the only table of these rules: the build gives each folder's
# library exactly these folders' headers (CMakeLists.txt), and
# scripts/check-layers.sh reads the same lines. Keep one line per folder,
# in this form.
set(SORVANTO_LAYERS
  "platform:    platform"
  "platform/ui: platform platform/ui"
  "tables:      platform tables"
  "store:       platform tables store"
  "sync:        platform tables store sync"
  "records:     platform platform/ui tables store records"
  "app:         platform platform/ui tables store sync records app"
  "cloud:       platform tables cloud"
)
