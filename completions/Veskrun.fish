# SPDX-License-Identifier: MIT
# fish completion for Veskrun: its own options and the runtime's; files are offered throughout.
complete -c Veskrun -l help -d 'Print usage and exit'
complete -c Veskrun -l version -d 'Print version and exit'
complete -c Veskrun -l verbose -d 'Print the launcher command line before starting it'
complete -c Veskrun -l default-packages -x -d 'Packages to attach on startup (comma-separated, or NULL)'
complete -c Veskrun -s e -x -d 'Evaluate an expression instead of a script file'
complete -c Veskrun -l save -d 'Save the workspace at the end of the session'
complete -c Veskrun -l no-environ -d 'Do not read the site and user environment files'
complete -c Veskrun -l no-site-file -d 'Do not read the site-wide profile'
complete -c Veskrun -l no-init-file -d 'Do not read the user profile'
complete -c Veskrun -l restore -d 'Restore previously saved objects at startup'
complete -c Veskrun -l vanilla -d 'Combine --no-save, --no-restore, --no-site-file, --no-init-file and --no-environ'
