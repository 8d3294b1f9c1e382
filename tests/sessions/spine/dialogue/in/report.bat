bat
