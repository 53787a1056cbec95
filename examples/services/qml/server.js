// Where the package is served from; run.sh writes the port of the server it started into its copy.
var packageUrl = "http://127.0.0.1:8000/pictures.zip"
