// The npm packages a package-lock.json pins, as tarballs in a folder of their
// own, for a build without the network:
//
//   node npm_offline.js pinned LOCK...
//       prints name@version of every package the locks pin, one a line, for
//       `npm pack` to fetch while the network is there (scripts/fetch-npm-deps)
//   node npm_offline.js check DIR LOCK...
//       checks that DIR holds each of them, each the very bytes the lock's
//       integrity names
//   node npm_offline.js prepare DIR LOCK OUT NPM CACHE
//       checks DIR as `check` does, puts its tarballs in the npm cache CACHE
//       and writes OUT, a copy of LOCK that says where each package came from,
//       so that `npm ci --offline --cache CACHE` in OUT's folder installs them
//       from CACHE without asking the registry for anything
//
// A tarball is named as `npm pack` names it: NAME-VERSION.tgz, a scope's
// "@scope/" written "scope-". A failure ends the script with status 1 and
// one line on standard error: `npm_offline: FILE: why`.
'use strict';

const childProcess = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const kFetchCommand = 'scripts/fetch-npm-deps';

class OfflineError extends Error {}

// Every package of a lock file, with the name it is installed under.
function lockedPackages(lockFile) {
  let lock;
  try {
    lock = JSON.parse(fs.readFileSync(lockFile, 'utf8'));
  } catch (error) {
    throw new OfflineError(`${lockFile}: not a package-lock.json that can be read: ${error.message}`);
  }
  if (lock.lockfileVersion < 2 || typeof lock.packages !== 'object') {
    throw new OfflineError(`${lockFile}: lockfileVersion ${lock.lockfileVersion}: only 2 and 3 list their packages`);
  }
  const packages = [];
  for (const [where, entry] of Object.entries(lock.packages)) {
    if (where === '' || entry.link) {
      continue;
    }
    // "node_modules/a/node_modules/@scope/b" is installed as @scope/b.
    const name = entry.name || where.slice(where.lastIndexOf('node_modules/') + 'node_modules/'.length);
    if (!entry.version || !entry.integrity) {
      throw new OfflineError(`${lockFile}: ${where}: no version or integrity to check a tarball against`);
    }
    packages.push({where, name, version: entry.version, integrity: entry.integrity});
  }
  return {lock, packages};
}

function tarballName(pkg) {
  return `${pkg.name.replace(/^@/, '').replace('/', '-')}-${pkg.version}.tgz`;
}

// An integrity string holds one or more "algorithm-base64digest"; a tarball
// matches when one of those the system knows says the same of its bytes.
function matchesIntegrity(bytes, integrity) {
  let known = false;
  for (const hash of integrity.trim().split(/\s+/)) {
    const dash = hash.indexOf('-');
    const algorithm = hash.slice(0, dash);
    if (!crypto.getHashes().includes(algorithm)) {
      continue;
    }
    known = true;
    if (crypto.createHash(algorithm).update(bytes).digest('base64') === hash.slice(dash + 1)) {
      return true;
    }
  }
  if (!known) {
    throw new OfflineError(`${integrity}: no hash this system knows`);
  }
  return false;
}

function checkTarballs(dir, lockFile) {
  const {lock, packages} = lockedPackages(lockFile);
  for (const pkg of packages) {
    const file = path.join(dir, tarballName(pkg));
    let bytes;
    try {
      bytes = fs.readFileSync(file);
    } catch (error) {
      throw new OfflineError(`${file}: ${error.code === 'ENOENT' ? 'missing' : error.message}: ` +
                             `${kFetchCommand} fetches the tarballs while the network is there`);
    }
    if (!matchesIntegrity(bytes, pkg.integrity)) {
      throw new OfflineError(`${file}: not the ${pkg.name} ${pkg.version} that ${lockFile} pins ` +
                             '(its integrity differs)');
    }
    pkg.file = file;
  }
  return {lock, packages};
}

// npm finds a tarball in its cache by the integrity the lock gives, once the
// lock says where the package came from: the registry's address of it, as
// npm itself writes when it resolves a package.
function prepare(dir, lockFile, outFile, npm, cache) {
  const {lock, packages} = checkTarballs(dir, lockFile);
  const run = (args) => childProcess.execFileSync(npm, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']});
  const registry = run(['config', 'get', 'registry', '--cache', cache]).trim().replace(/\/?$/, '/');
  for (const pkg of packages) {
    run(['cache', 'add', pkg.file, '--cache', cache, '--offline', '--loglevel=error']);
    const base = pkg.name.slice(pkg.name.lastIndexOf('/') + 1);
    lock.packages[pkg.where].resolved = `${registry}${pkg.name}/-/${base}-${pkg.version}.tgz`;
  }
  fs.writeFileSync(outFile, JSON.stringify(lock, null, 2) + '\n');
}

function main(args) {
  const [command, ...rest] = args;
  if (command === 'pinned' && rest.length > 0) {
    const pinned = new Set();
    for (const lockFile of rest) {
      lockedPackages(lockFile).packages.forEach((pkg) => pinned.add(`${pkg.name}@${pkg.version}`));
    }
    process.stdout.write([...pinned].map((nameAtVersion) => nameAtVersion + '\n').join(''));
  } else if (command === 'check' && rest.length > 1) {
    rest.slice(1).forEach((lockFile) => checkTarballs(rest[0], lockFile));
  } else if (command === 'prepare' && rest.length === 5) {
    prepare(...rest);
  } else {
    throw new OfflineError('usage: npm_offline.js pinned LOCK... | check DIR LOCK... | prepare DIR LOCK OUT NPM CACHE');
  }
}

try {
  main(process.argv.slice(2));
} catch (error) {
  if (!(error instanceof OfflineError)) {
    throw error;
  }
  process.stderr.write(`npm_offline: ${error.message}\n`);
  process.exit(1);
}
