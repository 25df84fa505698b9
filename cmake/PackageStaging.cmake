# Run by CPack on the staged files, before they are packed. The install makes
# the folders on the way to its files (usr, usr/share, usr/share/doc, ...)
# with the packer's umask, which may leave them private; in the package every
# folder is 0755. Files already have their own modes from install().
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
