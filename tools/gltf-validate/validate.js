#!/usr/bin/env node
// Validates glTF files with the Khronos validator; prints one line per file and every error,
// exits 1 when any file has an error. Usage: node validate.js FILE...
'use strict';
const fs = require('fs');
const path = require('path');
let validator;
try {
  validator = require('gltf-validator');
} catch (e) {
  console.error('gltf-validator is not installed: run "npm ci" in ' + __dirname);
  process.exit(2);
}

async function check(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 50,
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        const full = path.resolve(path.dirname(file), decodeURIComponent(uri));
        fs.readFile(full, (err, data) => (err ? reject(err.toString()) : resolve(new Uint8Array(data))));
      }),
  });
  const issues = report.issues;
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
  for (const m of issues.messages)
    if (m.severity === 0) console.log(`  error ${m.code} at ${m.pointer || '-'}: ${m.message}`);
  return issues.numErrors;
}

(async () => {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('usage: validate.js FILE...');
    process.exit(2);
  }
  let errors = 0;
  for (const f of files) errors += await check(f);
  process.exit(errors ? 1 : 0);
})();
